// The packaged start-page files at build time: every file of the folder as
// one Brotli stream, and the script hashes of the content security policy.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace gen {

struct PackagedFile {
  std::string key;  // "/" and the path below the folder
  std::vector<std::uint8_t> brotli;
};

struct FrontEnd {
  std::vector<PackagedFile> files;  // in key order
  // One hash per ".js" file, in key order.
  std::vector<std::string> global_script_hashes;
  // One entry per ".html" file, empty where the page has no inline script.
  std::map<std::string, std::vector<std::string>> inline_script_hashes;
};

common::Result<FrontEnd> scan_front_end(const std::filesystem::path& folder);

// "'sha256-" + Base64 of the SHA-256 digest + "'".
std::string script_hash(std::string_view bytes);

// The texts of the inline scripts (those without a "src" attribute) of an
// HTML document, in document order.
std::vector<std::string> inline_scripts(std::string_view html);

std::vector<std::uint8_t> brotli_compress(std::string_view bytes);

}  // namespace gen

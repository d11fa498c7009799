// The built-in configuration: everything the app knows about itself before it
// reads any file, assembled once at start-up by run::inner from data that the
// build generated, and read-only afterwards.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/result.h"
#include "config/permissions.h"
#include "config/semver.h"

namespace config {

// The local origin: where the shell serves the packaged start page.
inline constexpr std::string_view LOCAL_SCHEME = "app";
inline constexpr std::string_view LOCAL_HOST = "localhost";
// The start page's address under the local origin.
inline constexpr std::string_view START_PAGE = "app://localhost/index.html";

struct Settings {
  std::string product_name;
  std::string version;
  std::string identifier;
  bool global_script_api = false;
  // Directive name to its sources joined by single spaces. A hash map on
  // purpose: the order of directives in the header is not fixed.
  std::unordered_map<std::string, std::string> content_security_policy;
  // Service name to its settings, in the order they were added.
  std::vector<std::pair<std::string, nlohmann::json>> services;
  std::string front_end_dist;
  bool bundle_active = false;
  std::vector<std::string> bundle_icons;
};

struct PackageInfo {
  std::string name;
  SemVer version;
  std::string authors;
  std::string description;
  std::string package_name;
};

// Raw RGBA pixels, rows from top to bottom; points at constant data.
struct Icon {
  std::span<const std::uint8_t> rgba;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The packaged start-page files: Brotli streams keyed by "/name", and the
// script hashes of the content security policy.
class Assets {
 public:
  struct File {
    std::string_view key;
    std::span<const std::uint8_t> brotli;
  };

  Assets(std::span<const File> files, std::vector<std::string> global_script_hashes,
         std::map<std::string, std::vector<std::string>> inline_script_hashes);

  // The decompressed bytes of the file under the key, or nothing.
  std::optional<std::vector<std::uint8_t>> get(std::string_view key) const;
  // The global script hashes followed by the inline-script hashes of the
  // HTML file under the key.
  std::vector<std::string> script_hashes(std::string_view key) const;
  std::vector<std::string> style_hashes(std::string_view key) const;

 private:
  std::span<const File> files_;
  std::vector<std::string> global_script_hashes_;
  std::map<std::string, std::vector<std::string>> inline_script_hashes_;
};

struct Config {
  Settings settings;
  PackageInfo package;
  std::optional<Icon> app_icon;
  Icon default_window_icon;
  std::shared_ptr<PermissionAuthority> authority;
  std::shared_ptr<const Assets> assets;
  // The shell's global-script-API scripts, in injection order.
  std::vector<std::string_view> global_scripts;
};

// A packaged file as the local origin answers a request for it.
struct Served {
  std::string key;  // the key that was found, such as "/index.html"
  std::vector<std::uint8_t> body;
  std::string content_type;
  std::optional<std::string> content_security_policy;  // HTML files only
};

// Serves a request path of the local origin with the fallbacks ".html",
// "/index.html" and "index.html". Nothing when not even index.html exists.
// The path is the request address's path alone, still percent-encoded,
// without query or fragment.
std::optional<Served> serve(const Config& config, std::string_view request_path);

// The file path a request path names before any fallback: one trailing "/"
// removed, percent-decoded (invalid UTF-8 becomes U+FFFD), one leading "/"
// removed; "index.html" when that leaves nothing.
std::string request_file_path(std::string_view request_path);

// The packaged assets as the build generated them.
std::shared_ptr<const Assets> packaged_assets();

// The page script for installation pages, as the build embedded it.
std::string_view page_script();

}  // namespace config

namespace run {
// Assembles the built-in configuration from the packaged assets. A fatal
// failure (an invalid version, say) throws; start-up turns that into its
// message and exit status.
config::Config inner(std::shared_ptr<const config::Assets> assets);

inline constexpr std::size_t STARTUP_STACK_SIZE = 8 * 1024 * 1024;

// Runs run::inner on a thread of its own with exactly this stack size and
// waits for it. The error is the one line start-up prints before it exits
// with status 101: "unable to create thread with 8MiB stack: " and the
// system's reason when the thread cannot be created, or a line saying that
// the generated configuration failed during its creation, with the reason.
common::Result<config::Config> assemble(std::shared_ptr<const config::Assets> assets,
                                        std::size_t stack_size = STARTUP_STACK_SIZE);
}  // namespace run

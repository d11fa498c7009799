// Whole-file reading and atomic replacement, without exceptions.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace installations {

// The whole content of a file, or nothing when it cannot be read (missing,
// no permission, a directory).
std::optional<std::string> read_file(const std::filesystem::path& path);

// Replaces the file by the bytes so that a reader sees either the old or the
// new content, never a part: the bytes go to a fresh file in the same
// directory, are flushed to disk and renamed over the target. A symbolic
// link is written through to its target, and the mode of an existing file is
// kept. Answers whether the new content is in place.
bool replace_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace installations

// Rules of the URL standard for schemes and paths: special schemes and their
// default ports, dot segments, Windows drive letters, shortening a path.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace url::detail {

bool is_special_scheme(std::string_view scheme);
// The default port of a special scheme; nothing for "file" and other schemes.
std::optional<std::uint16_t> default_port(std::string_view scheme);

// "." or "%2e" in any case.
bool is_single_dot_segment(std::string_view segment);
// "..", ".%2e", "%2e." or "%2e%2e" in any case.
bool is_double_dot_segment(std::string_view segment);

// An ASCII letter followed by ":" or "|" (normalised: ":" only).
bool is_windows_drive_letter(std::string_view text);
bool is_normalized_windows_drive_letter(std::string_view text);
// A drive letter that is the whole text or is followed by "/", "\", "?" or "#".
bool starts_with_windows_drive_letter(std::string_view text);

// Removes the last segment, except the drive letter that is the only segment
// of a file URL's path.
void shorten_path(std::vector<std::string>& path, std::string_view scheme);

}  // namespace url::detail

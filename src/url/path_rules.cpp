// Scheme and path rules shared by the parser and the serialiser.
#include "url/path_rules.h"

#include "url/code_points.h"

namespace url::detail {
namespace {

bool is_dot(std::string_view text) {
  // Matches ".", "%2e" and "%2E" only.
  return text == "." || (text.size() == 3 && text[0] == '%' && text[1] == '2' &&
                         (text[2] == 'e' || text[2] == 'E'));
}

}  // namespace

bool is_special_scheme(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" ||
         scheme == "ftp" || scheme == "file";
}

std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

bool is_single_dot_segment(std::string_view segment) { return is_dot(segment); }

bool is_double_dot_segment(std::string_view segment) {
  // A double dot is split either after one byte (".." or ".%2e") or after three ("%2e." or
  // "%2e%2e"). The size check keeps the second part from being empty.
  for (std::size_t split : {std::size_t{1}, std::size_t{3}}) {
    if (segment.size() > split && is_dot(segment.substr(0, split)) &&
        is_dot(segment.substr(split))) {
      return true;
    }
  }
  return false;
}

bool is_windows_drive_letter(std::string_view text) {
  return text.size() == 2 && is_ascii_alpha(static_cast<unsigned char>(text[0])) &&
         (text[1] == ':' || text[1] == '|');
}

bool is_normalized_windows_drive_letter(std::string_view text) {
  return is_windows_drive_letter(text) && text[1] == ':';
}

bool starts_with_windows_drive_letter(std::string_view text) {
  // For example "C:/x" and "C:" match, while "C:x" and "C" do not.
  if (text.size() < 2 || !is_windows_drive_letter(text.substr(0, 2))) return false;
  if (text.size() == 2) return true;
  const char third = text[2];
  return third == '/' || third == '\\' || third == '?' || third == '#';
}

void shorten_path(std::vector<std::string>& path, std::string_view scheme) {
  // Removing nothing from an empty path is allowed. For example, path [C:] in a file URL stays,
  // and [a, b] becomes [a].
  if (scheme == "file" && path.size() == 1 && is_normalized_windows_drive_letter(path[0])) return;
  if (!path.empty()) path.pop_back();
}

}  // namespace url::detail

// Path operations on text, with POSIX rules ("/" separates, a leading "/"
// makes a path absolute), in the manner of a path library for scripts:
// nothing touches the file system.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell::gtk::path_text {

// "." and ".." resolved, repeated separators collapsed, a trailing "/" kept;
// "." for a path that resolves to nothing.
std::string normalize(std::string_view path);
// The non-empty parts joined by "/" and normalised; "." when all are empty.
std::string join(const std::vector<std::string>& parts);
// From the right, parts until one is absolute, on top of `cwd`; normalised,
// without a trailing "/" (except the root).
std::string resolve(const std::vector<std::string>& parts, std::string_view cwd);
// The last component, without trailing "/"; `extension` removed from its
// end when it is there and is not the whole component.
std::string basename(std::string_view path, std::optional<std::string_view> extension = {});
// Everything before the last component; "." when there is nothing, "/" for
// the root.
std::string dirname(std::string_view path);
// From the last "." of the last component, unless that "." opens it; "".
std::string extname(std::string_view path);
bool is_absolute(std::string_view path);

}  // namespace shell::gtk::path_text

// Text path operations.
#include "shell/gtk/core/path_text.h"

namespace shell::gtk::path_text {
namespace {

// Splits on every "/" and keeps the empty pieces. Because the loop runs while start is at most the
// size, a trailing "/" adds a final empty piece: "/a//b/" gives "", "a", "", "b", "". The views
// point into `path`, so `path` must outlive them.
std::vector<std::string_view> segments(std::string_view path) {
  std::vector<std::string_view> result;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    result.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return result;
}

// Leaves a lone "/" so the root stays the root: "a//" becomes "a" and "///" becomes "/".
std::string_view strip_trailing_slashes(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return path;
}

}  // namespace

bool is_absolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

std::string normalize(std::string_view path) {
  if (path.empty()) return ".";
  const bool absolute = is_absolute(path);
  const bool trailing = path.back() == '/';
  std::vector<std::string_view> kept;
  for (std::string_view segment : segments(path)) {
    if (segment.empty() || segment == ".") continue;
    // A ".." removes the previous real segment. With nothing to remove, it is dropped in an
    // absolute path ("/.." gives "/") and kept in a relative one. It is also kept after an earlier
    // "..": "a/../.." gives "..".
    if (segment == "..") {
      if (!kept.empty() && kept.back() != "..")
        kept.pop_back();
      else if (!absolute)
        kept.push_back(segment);
      continue;
    }
    kept.push_back(segment);
  }
  std::string result = absolute ? "/" : "";
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) result += '/';
    result += kept[i];
  }
  // A relative path that cancels out reads as ".": "a/.." gives ".".
  if (result.empty()) result = ".";
  // Only the root already ends in "/", so the slash is restored everywhere else: "a/b/" stays
  // "a/b/" and "a/../" gives "./".
  if (trailing && result.back() != '/') result += '/';
  return result;
}

std::string join(const std::vector<std::string>& parts) {
  std::string joined;
  for (const auto& part : parts) {
    // An absolute later part does not restart the path: {"a", "/b"} joins to "a//b", which
    // normalises to "a/b".
    if (part.empty()) continue;
    if (!joined.empty()) joined += '/';
    joined += part;
  }
  return joined.empty() ? "." : normalize(joined);
}

std::string resolve(const std::vector<std::string>& parts, std::string_view cwd) {
  std::string resolved;
  // Prepends parts from the right and stops once the result starts with "/". For {"/x", "y", "/z",
  // "w"} it builds "w", then "/z/w", and stops there.
  for (auto part = parts.rbegin(); part != parts.rend() && !is_absolute(resolved); ++part) {
    if (part->empty()) continue;
    resolved = resolved.empty() ? *part : *part + "/" + resolved;
  }
  // Only a relative result is put on top of `cwd`. An empty result is `cwd` itself, and a relative
  // `cwd` leaves the result relative.
  if (!is_absolute(resolved))
    resolved = std::string(cwd) + (resolved.empty() ? "" : "/" + resolved);
  std::string result = normalize(resolved);
  if (result.size() > 1 && result.back() == '/') result.pop_back();
  return result;
}

std::string basename(std::string_view path, std::optional<std::string_view> extension) {
  path = strip_trailing_slashes(path);
  if (path == "/") return "";
  std::string_view name =
      path.substr(path.rfind('/') == std::string_view::npos ? 0 : path.rfind('/') + 1);
  // The extension must be shorter than the name: ("a.txt", ".txt") gives "a", but (".txt", ".txt")
  // stays ".txt".
  if (extension && !extension->empty() && name.size() > extension->size() &&
      name.substr(name.size() - extension->size()) == *extension)
    name.remove_suffix(extension->size());
  return std::string(name);
}

std::string dirname(std::string_view path) {
  if (path.empty()) return ".";
  path = strip_trailing_slashes(path);
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  // Also strips the slashes between the directory and the last component: "a//b" gives "a".
  return std::string(strip_trailing_slashes(path.substr(0, slash)));
}

std::string extname(std::string_view path) {
  const std::string name = basename(path);
  const std::size_t dot = name.rfind('.');
  // A dot at position 0 marks a hidden name, not an extension. So ".bashrc" gives "", "a.b.c"
  // gives ".c" and "a." gives ".".
  if (dot == std::string::npos || dot == 0) return "";
  return name.substr(dot);
}

}  // namespace shell::gtk::path_text

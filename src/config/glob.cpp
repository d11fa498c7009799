// Matching of glob patterns.
#include "config/glob.h"

namespace config {

Glob::Glob(std::string_view pattern) : pattern_(pattern) {}

// The classic two-cursor wildcard match: on a mismatch it returns to the last
// "*" and lets it swallow one more character. Linear in most cases, at worst
// text length times pattern length, and never recursive.
bool Glob::matches(std::string_view text) const {
  const std::string_view pattern = pattern_;
  std::size_t p = 0;
  std::size_t t = 0;
  std::size_t star = std::string_view::npos;
  std::size_t resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace config

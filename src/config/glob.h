// Glob patterns for window and webview labels and page addresses: "*"
// stands for any run of characters, "?" for any one character, everything
// else for itself. A pattern is matched against the whole text,
// case-sensitively, byte by byte, without recursion, so a long text cannot
// exhaust the stack.
#pragma once

#include <string>
#include <string_view>

namespace config {

class Glob {
 public:
  explicit Glob(std::string_view pattern);

  bool matches(std::string_view text) const;
  const std::string& pattern() const { return pattern_; }

 private:
  std::string pattern_;
};

}  // namespace config

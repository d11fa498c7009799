// Semantic versions: major.minor.patch, optional pre-release and build
// metadata, printed back in the same form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace config {

struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string pre;    // without "-"; empty: none
  std::string build;  // without "+"; empty: none

  static std::optional<SemVer> parse(std::string_view text);
  // major.minor.patch, then "-" pre and "+" build where present.
  std::string text() const;

  friend bool operator==(const SemVer&, const SemVer&) = default;
};

}  // namespace config

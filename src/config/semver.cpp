// Parsing and printing of semantic versions (semver.org, version 2.0.0).
#include "config/semver.h"

#include <charconv>

namespace config {
namespace {

// Checks ASCII characters directly, whatever the locale.
bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_identifier_char(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// A numeric part: digits only, no leading zero unless it is "0", and within
// 64 bits.
std::optional<std::uint64_t> parse_number(std::string_view text) {
  // Rejects an empty part and a leading zero, so "01" fails while "0" passes. The digit loop
  // leaves overflow as from_chars' only failure: "18446744073709551616" yields nothing.
  if (text.empty() || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  for (char c : text)
    if (!is_digit(c)) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Dot-separated, non-empty identifiers of [0-9A-Za-z-]; in a pre-release a
// purely numeric identifier must not have a leading zero.
bool valid_identifiers(std::string_view text, bool pre_release) {
  // An empty part anywhere fails, so "rc..1" and "rc." are rejected. A numeric "01" is allowed in
  // build metadata but rejected in a pre-release.
  if (text.empty()) return false;
  std::size_t start = 0;
  while (true) {
    const auto dot = text.find('.', start);
    const auto part = text.substr(start, dot == std::string_view::npos ? dot : dot - start);
    if (part.empty()) return false;
    bool numeric = true;
    for (char c : part) {
      if (!is_identifier_char(c)) return false;
      numeric = numeric && is_digit(c);
    }
    if (pre_release && numeric && part.size() > 1 && part[0] == '0') return false;
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

}  // namespace

std::optional<SemVer> SemVer::parse(std::string_view text) {
  SemVer version;
  // Build metadata is cut off at the first "+" before any "-" is sought, so "1.0.0+build-5" has no
  // pre-release. Within a pre-release, further hyphens stay: "1.0.0-rc-1" gives pre-release
  // "rc-1".
  if (const auto plus = text.find('+'); plus != std::string_view::npos) {
    version.build = std::string(text.substr(plus + 1));
    if (!valid_identifiers(version.build, false)) return std::nullopt;
    text = text.substr(0, plus);
  }
  if (const auto dash = text.find('-'); dash != std::string_view::npos) {
    version.pre = std::string(text.substr(dash + 1));
    if (!valid_identifiers(version.pre, true)) return std::nullopt;
    text = text.substr(0, dash);
  }

  std::uint64_t* const parts[] = {&version.major, &version.minor, &version.patch};
  for (std::size_t index = 0; index < 3; ++index) {
    const auto dot = text.find('.');
    if ((index < 2) == (dot == std::string_view::npos)) return std::nullopt;
    const auto number = parse_number(text.substr(0, dot));
    if (!number) return std::nullopt;
    *parts[index] = *number;
    text = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  }
  return version;
}

// Omits an empty pre-release or build, so parsing the result gives back an equal version.
std::string SemVer::text() const {
  auto result = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  if (!pre.empty()) result += "-" + pre;
  if (!build.empty()) result += "+" + build;
  return result;
}

}  // namespace config

// Code point helpers over UTF-8 text: ASCII classes, decoding one code point,
// and turning arbitrary bytes into well-formed UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace url::detail {

inline constexpr char32_t kEndOfInput = 0xFFFFFFFF;
inline constexpr char32_t kReplacementCharacter = 0xFFFD;

constexpr bool is_ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }
constexpr bool is_ascii_upper_alpha(char32_t c) { return c >= 'A' && c <= 'Z'; }
constexpr bool is_ascii_lower_alpha(char32_t c) { return c >= 'a' && c <= 'z'; }
constexpr bool is_ascii_alpha(char32_t c) {
  return is_ascii_upper_alpha(c) || is_ascii_lower_alpha(c);
}
constexpr bool is_ascii_alphanumeric(char32_t c) { return is_ascii_alpha(c) || is_ascii_digit(c); }
constexpr bool is_ascii_hex_digit(char32_t c) {
  return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
constexpr bool is_c0_control_or_space(char32_t c) { return c <= 0x20; }
constexpr bool is_ascii_tab_or_newline(char32_t c) { return c == '\t' || c == '\n' || c == '\r'; }
constexpr char to_ascii_lower(char c) {
  return is_ascii_upper_alpha(static_cast<unsigned char>(c)) ? static_cast<char>(c + 0x20) : c;
}
constexpr int hex_value(char32_t c) {
  if (is_ascii_digit(c)) return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}

struct DecodedCodePoint {
  char32_t value;
  std::size_t length;  // in bytes
};

// Decodes the code point that starts at `position` of well-formed UTF-8, or
// gives kEndOfInput with length 0 past the end.
inline DecodedCodePoint decode_at(std::string_view text, std::size_t position) {
  if (position >= text.size()) return {kEndOfInput, 0};
  const auto lead = static_cast<unsigned char>(text[position]);
  if (lead < 0x80) return {lead, 1};
  auto continuation = [&](std::size_t offset) {
    return static_cast<char32_t>(static_cast<unsigned char>(text[position + offset]) & 0x3F);
  };
  if (lead < 0xE0) return {((lead & 0x1Fu) << 6) | continuation(1), 2};
  if (lead < 0xF0) return {((lead & 0x0Fu) << 12) | (continuation(1) << 6) | continuation(2), 3};
  return {
      ((lead & 0x07u) << 18) | (continuation(1) << 12) | (continuation(2) << 6) | continuation(3),
      4};
}

void append_utf8(std::string& out, char32_t code_point);

// True when the bytes are well-formed UTF-8 (no surrogates, no overlong forms).
bool is_valid_utf8(std::string_view bytes);

// The bytes as well-formed UTF-8: every maximal ill-formed subsequence becomes
// one U+FFFD, the way a UTF-8 decoder of the Encoding standard reads them.
std::string to_valid_utf8(std::string_view bytes);

// Without leading and trailing C0 controls and spaces.
std::string_view trim_c0_control_or_space(std::string_view input);

// The input as the URL parser reads it: ill-formed UTF-8 repaired and every
// tab and newline removed. Input that needs neither (the usual case) comes
// back as it is; otherwise the result is built in `storage` and points there.
std::string_view prepare_input(std::string_view input, std::string& storage);

}  // namespace url::detail

// Percent-encoding and -decoding.
#include "url/percent_encoding.h"

#include "url/code_points.h"

namespace url {
namespace {

int hex_digit(char c) { return detail::hex_value(static_cast<unsigned char>(c)); }

}  // namespace

void append_percent_encoded(std::string& out, std::string_view utf8, const EncodeSet& set) {
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  for (char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if (set.contains(byte)) {
      out.push_back('%');
      out.push_back(kHexDigits[byte >> 4]);
      out.push_back(kHexDigits[byte & 0x0F]);
    } else {
      out.push_back(c);
    }
  }
}

std::string percent_decode(std::string_view input) {
  std::string out;
  out.reserve(input.size());
  for (std::size_t i = 0; i < input.size(); ++i) {
    const int high = i + 2 < input.size() ? hex_digit(input[i + 1]) : -1;
    const int low = high >= 0 ? hex_digit(input[i + 2]) : -1;
    if (input[i] == '%' && low >= 0) {
      out.push_back(static_cast<char>(high * 16 + low));
      i += 2;
    } else {
      out.push_back(input[i]);
    }
  }
  return out;
}

}  // namespace url

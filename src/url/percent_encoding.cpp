// Percent-encoding and -decoding.
#include "url/percent_encoding.h"

#include "url/code_points.h"

namespace url {
namespace {

int hex_digit(char c) { return detail::hex_value(static_cast<unsigned char>(c)); }

}  // namespace

// Non-ASCII bytes are escaped one by one, so "é" (0xC3 0xA9) becomes "%C3%A9".
void append_percent_encoded(std::string& out, std::string_view utf8, const EncodeSet& set) {
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  // Bytes that stay as they are go in as whole runs.
  std::size_t run_start = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    // Bytes that stay as they are are appended later, together with the rest of their run.
    if (!set.contains(byte)) continue;
    out.append(utf8.substr(run_start, i - run_start));
    const char escape[] = {'%', kHexDigits[byte >> 4], kHexDigits[byte & 0x0F]};
    out.append(escape, sizeof escape);
    run_start = i + 1;
  }
  out.append(utf8.substr(run_start));
}

std::string percent_decode(std::string_view input) {
  std::string out;
  out.reserve(input.size());
  for (std::size_t i = 0; i < input.size(); ++i) {
    // Both hex digits are looked at for every byte, but only a "%" with two valid digits after it
    // is decoded. For example "%41" gives "A", while "%4g" and a "%" near the end stay.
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

std::string valid_utf8(std::string_view bytes) { return detail::to_valid_utf8(bytes); }

}  // namespace url

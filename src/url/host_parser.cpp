// Host parsing: IPv6 in brackets, opaque hosts of non-special URLs, and
// domains (percent-decoded, through domain to ASCII, then IPv4 when the last
// label is a number).
#include "url/host_parser.h"

#include <vector>

#include "url/code_points.h"
#include "url/idna.h"
#include "url/percent_encoding.h"

namespace url::detail {
namespace {

// Numbers above this cannot form an IPv4 address; parsing clamps to it so
// that long digit strings cannot overflow.
constexpr std::uint64_t kIpv4NumberLimit = std::uint64_t{1} << 40;

// Always yields at least one part, and keeps empty parts: "a..b." gives "a", "", "b", "" and an
// empty input gives one empty part.
std::vector<std::string_view> split_on_dots(std::string_view input) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = input.find('.', start);
    if (dot == std::string_view::npos) {
      parts.push_back(input.substr(start));
      return parts;
    }
    parts.push_back(input.substr(start, dot - start));
    start = dot + 1;
  }
}

// The IPv4 number parser: decimal, "0x"/"0X" hexadecimal or "0" octal.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view input) {
  // An empty part, such as one between two dots, is not a number.
  if (input.empty()) return std::nullopt;
  int radix = 10;
  // A bare "0x" leaves an empty remainder, so the loop never runs and the value is 0.
  if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
    input.remove_prefix(2);
    radix = 16;
  } else if (input.size() >= 2 && input[0] == '0') {
    input.remove_prefix(1);
    radix = 8;
  }
  std::uint64_t value = 0;
  for (char c : input) {
    const int digit = hex_value(static_cast<unsigned char>(c));
    if (digit < 0 || digit >= radix) return std::nullopt;
    value = value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(digit);
    // Once past 2^40 the value stays there, above any IPv4 part, and value*16+15 still fits in 64
    // bits.
    if (value > kIpv4NumberLimit) value = kIpv4NumberLimit;
  }
  return value;
}

std::optional<Host> parse_opaque_host(std::string_view input) {
  for (char c : input) {
    if (is_forbidden_host_code_point(static_cast<unsigned char>(c))) return std::nullopt;
  }
  // The empty input is valid here and yields an empty host; anything else is percent-encoded with
  // the C0 control set.
  Host host{input.empty() ? HostKind::empty : HostKind::opaque, {}};
  append_percent_encoded(host.serialized, input, kC0ControlSet);
  return host;
}

}  // namespace

bool ends_in_a_number(std::string_view domain) {
  // The last label, a trailing empty one left aside.
  if (domain.ends_with('.')) domain.remove_suffix(1);
  // Without a dot, `rfind` gives npos and npos+1 wraps to 0, so the whole domain is the last
  // label.
  const std::string_view last = domain.substr(domain.rfind('.') + 1);
  if (last.empty()) return false;
  bool all_digits = true;
  for (char c : last) all_digits = all_digits && is_ascii_digit(static_cast<unsigned char>(c));
  // An all-digit label counts even when it is not a valid number: "a.09" is true here and then
  // fails in `parse_ipv4`, while "a.b" is false because b is not a decimal digit.
  return all_digits || parse_ipv4_number(last).has_value();
}

std::optional<std::uint32_t> parse_ipv4(std::string_view input) {
  std::vector<std::string_view> parts = split_on_dots(input);
  // A single trailing dot is allowed, so "1.2.3.4." has four parts; a lone empty part stays and
  // later fails to parse.
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return std::nullopt;
  std::vector<std::uint64_t> numbers;
  for (std::string_view part : parts) {
    const auto number = parse_ipv4_number(part);
    if (!number) return std::nullopt;
    numbers.push_back(*number);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    // Every part but the last must fit in one byte.
    if (numbers[i] > 255) return std::nullopt;
  }
  const std::size_t leading = numbers.size() - 1;
  if (numbers.back() >= (std::uint64_t{1} << (8 * (4 - leading)))) return std::nullopt;
  std::uint64_t address = numbers.back();
  for (std::size_t i = 0; i < leading; ++i) address += numbers[i] << (8 * (3 - i));
  return static_cast<std::uint32_t>(address);
}

// Writes the four bytes, most significant first, in decimal.
std::string serialize_ipv4(std::uint32_t address) {
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    out += std::to_string((address >> shift) & 0xFF);
    if (shift != 0) out.push_back('.');
  }
  return out;
}

// `compress` holds the piece index at which "::" appeared; the pieces parsed after it are moved to
// the end at the close.
std::optional<Ipv6Address> parse_ipv6(std::string_view input) {
  Ipv6Address address{};
  int piece_index = 0;
  std::optional<int> compress;
  std::size_t pointer = 0;
  auto at = [&](std::size_t index) -> char32_t {
    return index < input.size() ? static_cast<unsigned char>(input[index]) : kEndOfInput;
  };

  if (at(0) == ':') {
    if (at(1) != ':') return std::nullopt;
    pointer = 2;
    compress = ++piece_index;
  }
  while (at(pointer) != kEndOfInput) {
    // A ninth piece is rejected.
    if (piece_index == 8) return std::nullopt;
    if (at(pointer) == ':') {
      // A second "::" is rejected.
      if (compress) return std::nullopt;
      ++pointer;
      compress = ++piece_index;
      continue;
    }
    unsigned value = 0;
    std::size_t length = 0;
    // At most four hex digits are read; a fifth digit is then neither ':' nor the end and fails
    // below.
    while (length < 4 && is_ascii_hex_digit(at(pointer))) {
      value = value * 16 + static_cast<unsigned>(hex_value(at(pointer)));
      ++pointer;
      ++length;
    }
    if (at(pointer) == '.') {
      // An IPv4 address in the last two pieces.
      if (length == 0) return std::nullopt;
      // The digits just read as hex are read again as the first decimal IPv4 number.
      pointer -= length;
      // Two pieces must remain for the four numbers.
      if (piece_index > 6) return std::nullopt;
      int numbers_seen = 0;
      while (at(pointer) != kEndOfInput) {
        std::optional<unsigned> ipv4_piece;
        if (numbers_seen > 0) {
          if (at(pointer) != '.' || numbers_seen >= 4) return std::nullopt;
          ++pointer;
        }
        if (!is_ascii_digit(at(pointer))) return std::nullopt;
        while (is_ascii_digit(at(pointer))) {
          const unsigned number = at(pointer) - '0';
          if (!ipv4_piece) {
            ipv4_piece = number;
          } else if (*ipv4_piece == 0) {
            return std::nullopt;
          } else {
            ipv4_piece = *ipv4_piece * 10 + number;
          }
          if (*ipv4_piece > 255) return std::nullopt;
          ++pointer;
        }
        address[piece_index] =
            static_cast<std::uint16_t>(address[piece_index] * 0x100 + *ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece_index;
      }
      if (numbers_seen != 4) return std::nullopt;
      break;
    }
    if (at(pointer) == ':') {
      ++pointer;
      // A single trailing colon, as in "1:", is rejected.
      if (at(pointer) == kEndOfInput) return std::nullopt;
    } else if (at(pointer) != kEndOfInput) {
      return std::nullopt;
    }
    address[piece_index] = static_cast<std::uint16_t>(value);
    ++piece_index;
  }

  if (compress) {
    // For "1::2" compress is 2 and piece_index is 3, so one swap moves 2 from piece 2 to piece 7,
    // giving 1:0:0:0:0:0:0:2.
    int swaps = piece_index - *compress;
    piece_index = 7;
    while (piece_index != 0 && swaps > 0) {
      std::swap(address[piece_index], address[*compress + swaps - 1]);
      --piece_index;
      --swaps;
    }
  } else if (piece_index != 8) {
    return std::nullopt;
  }
  return address;
}

std::string serialize_ipv6(const Ipv6Address& address) {
  // The first longest run of two or more zero pieces is written as "::".
  int compress = -1;
  // Starting at 1 means a single zero piece is never compressed, and the strict > keeps the first
  // run among equally long ones.
  int longest = 1;
  for (int i = 0; i < 8;) {
    int end = i;
    while (end < 8 && address[end] == 0) ++end;
    if (end - i > longest) {
      longest = end - i;
      compress = i;
    }
    i = end == i ? i + 1 : end;
  }

  static constexpr char kHexDigits[] = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < 8; ++i) {
    if (i == compress) {
      // A run at the start needs both colons; elsewhere the previous piece has already written
      // one. For 1:0:0:1:0:0:0:1 the output is "1:0:0:1::1".
      out += i == 0 ? "::" : ":";
      i += longest - 1;
      continue;
    }
    const std::uint16_t piece = address[i];
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
      const int digit = (piece >> shift) & 0xF;
      // Leading zero digits are dropped, but the last digit is always written, so a zero piece
      // prints "0".
      if (digit != 0 || started || shift == 0) {
        out.push_back(kHexDigits[digit]);
        started = true;
      }
    }
    if (i != 7) out.push_back(':');
  }
  return out;
}

std::optional<Host> parse_host(std::string_view input, HostSyntax syntax) {
  if (!input.empty() && input.front() == '[') {
    // A lone "[" or a missing closing bracket fails.
    if (input.size() < 2 || input.back() != ']') return std::nullopt;
    const auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return std::nullopt;
    return Host{HostKind::ipv6, "[" + serialize_ipv6(*address) + "]"};
  }
  // The bracket check comes first, so an IPv6 literal is accepted for non-special schemes too.
  if (syntax == HostSyntax::opaque) return parse_opaque_host(input);

  // Percent-decoded bytes need not be UTF-8, so they are repaired before domain to ASCII.
  const std::optional<std::string> ascii =
      input.find('%') == std::string_view::npos
          ? domain_to_ascii(input)
          : domain_to_ascii(to_valid_utf8(percent_decode(input)));
  if (!ascii) return std::nullopt;
  if (ends_in_a_number(*ascii)) {
    const auto address = parse_ipv4(*ascii);
    if (!address) return std::nullopt;
    return Host{HostKind::ipv4, serialize_ipv4(*address)};
  }
  return Host{HostKind::domain, *ascii};
}

}  // namespace url::detail

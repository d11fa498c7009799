// The percent-encode sets of the URL standard and the percent-encoding and
// -decoding of UTF-8 text with them.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace url {

// A set of code points to escape. Every code point above U+007E is in every
// set, so a set only has to say which ASCII code points it holds; a non-ASCII
// code point is escaped byte by byte of its UTF-8 form.
class EncodeSet {
 public:
  constexpr bool contains(unsigned char byte) const { return byte > 0x7E || ascii_[byte]; }

  // This set together with the given ASCII characters.
  constexpr EncodeSet with(std::string_view extra) const {
    EncodeSet result = *this;
    for (char c : extra) result.ascii_[static_cast<unsigned char>(c)] = true;
    return result;
  }

  static constexpr EncodeSet c0_controls() {
    EncodeSet result;
    for (int c = 0; c < 0x20; ++c) result.ascii_[c] = true;
    return result;
  }

 private:
  std::array<bool, 128> ascii_{};
};

inline constexpr EncodeSet kC0ControlSet = EncodeSet::c0_controls();
inline constexpr EncodeSet kFragmentSet = kC0ControlSet.with(" \"<>`");
inline constexpr EncodeSet kQuerySet = kC0ControlSet.with(" \"#<>");
inline constexpr EncodeSet kSpecialQuerySet = kQuerySet.with("'");
inline constexpr EncodeSet kPathSet = kQuerySet.with("?^`{}");
inline constexpr EncodeSet kUserinfoSet = kPathSet.with("/:;=@[\\]|");
inline constexpr EncodeSet kComponentSet = kUserinfoSet.with("$%&+,");
inline constexpr EncodeSet kFormUrlencodedSet = kComponentSet.with("!'()~");

// Appends the UTF-8 text with every byte of a code point in the set written
// as "%" and two upper-case hexadecimal digits.
void append_percent_encoded(std::string& out, std::string_view utf8, const EncodeSet& set);

inline std::string percent_encode(std::string_view utf8, const EncodeSet& set) {
  std::string out;
  append_percent_encoded(out, utf8, set);
  return out;
}

// Replaces every "%" followed by two hexadecimal digits by the byte they
// spell; any other "%" stays. The result is bytes, not necessarily UTF-8.
std::string percent_decode(std::string_view input);

// The bytes as well-formed UTF-8: every maximal ill-formed subsequence becomes
// one U+FFFD, as the Encoding standard's UTF-8 decoder reads them.
std::string valid_utf8(std::string_view bytes);

}  // namespace url

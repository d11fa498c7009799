// UTF-8 encoding and the repair of ill-formed UTF-8 input.
#include "url/code_points.h"

namespace url::detail {

// Splits the code point over 1 to 4 bytes with 6 payload bits per continuation byte; for example
// U+00E9 gives 0xC0|(0xE9>>6) = 0xC3 and 0x80|(0xE9&0x3F) = 0xA9.
void append_utf8(std::string& out, char32_t code_point) {
  if (code_point < 0x80) {
    out.push_back(static_cast<char>(code_point));
  } else if (code_point < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code_point >> 6)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else if (code_point < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code_point >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code_point >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  }
}

namespace {

// One step of the Encoding standard's UTF-8 decoder. It is fed byte by byte
// and reports each finished code point; an ill-formed byte that ends a
// sequence early is handed back so that it starts the next one.
class Utf8Decoder {
 public:
  enum class Step { pending, code_point, error, error_reprocess };

  // For the first continuation byte, `lower_` and `upper_` narrow the allowed range: after E0 it
  // is A0..BF (no overlong forms), after ED 80..9F (no surrogates), after F0 90..BF, and after F4
  // 80..8F (nothing above U+10FFFF).
  Step feed(unsigned char byte) {
    if (needed_ == 0) {
      if (byte < 0x80) {
        code_point_ = byte;
        return Step::code_point;
      }
      if (byte >= 0xC2 && byte <= 0xDF) {
        needed_ = 1;
        code_point_ = byte & 0x1F;
      } else if (byte >= 0xE0 && byte <= 0xEF) {
        if (byte == 0xE0) lower_ = 0xA0;
        if (byte == 0xED) upper_ = 0x9F;
        needed_ = 2;
        code_point_ = byte & 0x0F;
      } else if (byte >= 0xF0 && byte <= 0xF4) {
        if (byte == 0xF0) lower_ = 0x90;
        if (byte == 0xF4) upper_ = 0x8F;
        needed_ = 3;
        code_point_ = byte & 0x07;
      } else {
        // Bytes 0x80..0xC1 and 0xF5..0xFF cannot start a sequence; C0 and C1 could only start
        // overlong two-byte forms.
        return Step::error;
      }
      return Step::pending;
    }
    // The byte does not belong to the open sequence, so the decoder resets and the caller must
    // feed the same byte again; for E2 41 this yields one error and then 'A'.
    if (byte < lower_ || byte > upper_) {
      reset();
      return Step::error_reprocess;
    }
    // The narrowed range applies only to the first continuation byte; later ones accept the full
    // 80..BF.
    lower_ = 0x80;
    upper_ = 0xBF;
    code_point_ = (code_point_ << 6) | (byte & 0x3F);
    // For E2 82 AC the value grows from 0x2 to 0x82 and then to (0x82<<6)|0x2C = 0x20AC.
    if (++seen_ < needed_) return Step::pending;
    reset();
    return Step::code_point;
  }

  bool in_sequence() const { return needed_ != 0; }
  char32_t code_point() const { return code_point_; }

 private:
  void reset() {
    needed_ = seen_ = 0;
    lower_ = 0x80;
    upper_ = 0xBF;
  }

  int needed_ = 0;
  int seen_ = 0;
  unsigned char lower_ = 0x80;
  unsigned char upper_ = 0xBF;
  char32_t code_point_ = 0;
};

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  Utf8Decoder decoder;
  for (char byte : bytes) {
    const auto step = decoder.feed(static_cast<unsigned char>(byte));
    if (step == Utf8Decoder::Step::error || step == Utf8Decoder::Step::error_reprocess) {
      return false;
    }
  }
  // A sequence cut off by the end of the input also counts as ill-formed.
  return !decoder.in_sequence();
}

std::string to_valid_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  Utf8Decoder decoder;
  for (std::size_t i = 0; i < bytes.size();) {
    switch (decoder.feed(static_cast<unsigned char>(bytes[i]))) {
      case Utf8Decoder::Step::pending:
        ++i;
        break;
      case Utf8Decoder::Step::code_point:
        append_utf8(out, decoder.code_point());
        ++i;
        break;
      case Utf8Decoder::Step::error:
        append_utf8(out, kReplacementCharacter);
        ++i;
        break;
      case Utf8Decoder::Step::error_reprocess:
        append_utf8(out, kReplacementCharacter);
        // `i` is not advanced, so the same byte is decoded again as the start of the next
        // sequence.
        break;
    }
  }
  // A truncated trailing sequence becomes exactly one U+FFFD.
  if (decoder.in_sequence()) append_utf8(out, kReplacementCharacter);
  return out;
}

// The class covers every byte from 0x00 through 0x20.
std::string_view trim_c0_control_or_space(std::string_view input) {
  while (!input.empty() && is_c0_control_or_space(static_cast<unsigned char>(input.front()))) {
    input.remove_prefix(1);
  }
  while (!input.empty() && is_c0_control_or_space(static_cast<unsigned char>(input.back()))) {
    input.remove_suffix(1);
  }
  return input;
}

std::string_view prepare_input(std::string_view input, std::string& storage) {
  // One pass over the bytes: only tabs, newlines and non-ASCII bytes matter.
  bool has_tab_or_newline = false;
  bool has_non_ascii = false;
  for (char c : input) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes 0x0E..0x7F are skipped quickly; tab (9), LF (10) and CR (13) are all at most '\r', and
    // the other low controls are filtered out below.
    if (byte > '\r' && byte < 0x80) continue;
    has_tab_or_newline = has_tab_or_newline || is_ascii_tab_or_newline(byte);
    has_non_ascii = has_non_ascii || byte >= 0x80;
  }
  // Neither repair nor removal is needed, so the input is returned and `storage` is left
  // untouched.
  if (!has_tab_or_newline && (!has_non_ascii || is_valid_utf8(input))) return input;
  // Repair runs first; tabs and newlines are ASCII and pass through the repair unchanged, so
  // erasing them afterwards gives the same result.
  storage = has_non_ascii ? to_valid_utf8(input) : std::string(input);
  std::erase_if(storage,
                [](char c) { return is_ascii_tab_or_newline(static_cast<unsigned char>(c)); });
  // The returned view points into `storage`, so it is valid only while `storage` lives unchanged.
  return storage;
}

}  // namespace url::detail

// C++ literals for the generated source.
#include "emit.h"

#include <cstdio>

namespace gen {

std::string cpp_string(std::string_view text) {
  std::string out = "\"";
  // Counts input bytes since the last break, not output characters, so a literal full of escapes
  // can run up to four times longer.
  std::size_t line = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (byte >= 0x20 && byte < 0x7F && c != '?') {
      out += c;
    } else {
      // Always three octal digits, so that a following digit is not taken
      // into the escape; "?" too, so that no trigraph can form.
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\%03o", byte);
      out += escape;
    }
    // Closes the literal after each newline and after 96 bytes and opens an adjacent one that the
    // compiler joins, e.g. "a\nb" becomes "a\n" and then "b" on the next line.
    if (c == '\n' || ++line >= 96) {
      out += "\"\n    \"";
      line = 0;
    }
  }
  return out + "\"";
}

std::string cpp_bytes(std::span<const std::uint8_t> bytes) {
  std::string out = "{";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    char number[8];
    // "0x%02x," needs six bytes with its NUL, within the eight reserved.
    std::snprintf(number, sizeof number, "0x%02x,", bytes[i]);
    // A new indented line starts before every 16th byte; an empty span yields "{\n}".
    out += i % 16 == 0 ? "\n    " : " ";
    out += number;
  }
  return out + "\n}";
}

std::string cpp_strings(const std::vector<std::string>& texts) {
  std::string out = "{";
  for (std::size_t i = 0; i < texts.size(); ++i) out += (i ? ", " : "") + cpp_string(texts[i]);
  return out + "}";
}

std::string cpp_json(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::object: {
      std::string out = "json_object({";
      bool first = true;
      for (const auto& [name, member] : value.items()) {
        out += (first ? "{" : ", {") + cpp_string(name) + ", " + cpp_json(member) + "}";
        first = false;
      }
      return out + "})";
    }
    case nlohmann::json::value_t::array: {
      std::string out = "json_array({";
      for (std::size_t i = 0; i < value.size(); ++i) out += (i ? ", " : "") + cpp_json(value[i]);
      return out + "})";
    }
    case nlohmann::json::value_t::string: {
      const auto& text = value.get_ref<const std::string&>();
      // The length is passed so the std::string keeps any bytes after an embedded NUL, which the
      // literal alone would cut off.
      return "nlohmann::json(std::string(" + cpp_string(text) + ", " + std::to_string(text.size()) +
             "))";
    }
    case nlohmann::json::value_t::null:
      return "nlohmann::json(nullptr)";
    case nlohmann::json::value_t::number_unsigned:
      // The suffix gives the literal a 64-bit type of the same signedness, so a value such as
      // 5000000000 does not overflow int.
      return "nlohmann::json(" + value.dump() + "ull)";
    case nlohmann::json::value_t::number_integer:
      return "nlohmann::json(" + value.dump() + "ll)";
    default:
      // Booleans and floating-point numbers print as valid C++ literals.
      return "nlohmann::json(" + value.dump() + ")";
  }
}

}  // namespace gen

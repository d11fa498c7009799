// Writing values as C++ source text for the generated configuration.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gen {

// A string literal (several adjacent ones for long or multi-line texts)
// that holds exactly these bytes, NUL bytes included.
std::string cpp_string(std::string_view text);

// A brace list of the bytes in hexadecimal.
std::string cpp_bytes(std::span<const std::uint8_t> bytes);

// A brace list of string literals.
std::string cpp_strings(const std::vector<std::string>& texts);

// An expression that builds the JSON value with the generated source's
// helpers json_object(...) and json_array(...).
std::string cpp_json(const nlohmann::json& value);

}  // namespace gen

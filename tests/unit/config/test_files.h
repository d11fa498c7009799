// Reading the project's source files from tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace config_test {

inline std::filesystem::path source(const std::string& relative) {
  return std::filesystem::path(TOLVA_SOURCE_DIR) / relative;
}

inline std::string read_source(const std::string& relative) {
  std::ifstream stream(source(relative), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(stream), {});
}

}  // namespace config_test

// A fresh directory for one test, removed with everything in it at the end.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace installations_test {

// Each TempDir owns one directory made by mkdtemp. Copying is deleted so that only one destructor
// removes it.
class TempDir {
 public:
  TempDir() {
    std::string pattern = testing::TempDir() + "tolva-installations-XXXXXX";
    // mkdtemp replaces the X's in place, which needs a writable buffer, hence data(). If it fails,
    // path_ stays empty.
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    // The error_code overload is used so that a failed removal cannot throw from the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Binary mode keeps the bytes exactly as stored. nullopt means the file could not be opened, for
// example when it is missing or has mode 000.
inline std::optional<std::string> read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

inline void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  // The temporary stream flushes and closes at the end of this statement, so the bytes are on disk
  // when the function returns.
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace installations_test

// A small file of the app's configuration folder that the app reads once at
// start and then rewrites whole: nothing a person may still want is lost
// (a file that was refused, could not be read or was too large is kept
// beside it as NAME.bak at the first write), every write is atomic, and a
// path that holds something else than a regular file is never replaced.
// Not thread-safe: its owner guards it with the lock of the value it holds.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace storage {

class KeptFile {
 public:
  // `what` names the content in the one line said on stderr when changes
  // have to stay in memory ("the installations").
  KeptFile(std::filesystem::path path, std::string what);

  // Reads the file found at start, after removing the temporary files that
  // an interrupted write left: its bytes when it is a regular file of at
  // most `limit` bytes, else nothing (missing, not regular, or unreadable or
  // too large, which is then kept aside at the first write).
  std::optional<std::string> read(std::size_t limit);

  // The bytes that `read` answered were refused by their reader: they are
  // kept as NAME.bak at the first write.
  void refuse(std::string bytes);

  // Replaces the file by the bytes, once the file found at start is kept.
  // Failures leave the file as it was; the caller's value in memory stays.
  void write(std::string_view bytes);

  const std::filesystem::path& path() const { return path_; }

 private:
  // Keeps the file found at start beside it, once. False while that fails:
  // the file then must not be overwritten.
  bool keep_found_file();
  void say_kept_in_memory(const std::filesystem::path& blocked);

  const std::filesystem::path path_;
  const std::string what_;
  // What becomes of the file found at start before the first write: a file
  // that was read and refused is copied (the bytes are at hand, and a link
  // to it stays a link), one that could not be read, or was too large to,
  // is renamed.
  std::optional<std::string> refused_bytes_;
  bool move_aside_ = false;
  bool said_kept_in_memory_ = false;
};

}  // namespace storage

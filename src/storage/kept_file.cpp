// Reading and rewriting a kept file.
#include "storage/kept_file.h"

#include <cstdio>
#include <system_error>
#include <utility>

#include "storage/file_io.h"

namespace storage {
namespace {

// Appends ".bak" to the whole file name rather than replacing its extension, so "settings.json"
// becomes "settings.json.bak".
std::filesystem::path backup_of(const std::filesystem::path& path) {
  std::filesystem::path backup = path;
  backup += ".bak";
  return backup;
}

}  // namespace

KeptFile::KeptFile(std::filesystem::path path, std::string what)
    : path_(std::move(path)), what_(std::move(what)) {}

std::optional<std::string> KeptFile::read(std::size_t limit) {
  remove_stale_temporaries(path_);
  FileRead file = read_file(path_, limit);
  switch (file.status) {
    case FileRead::Status::read:
      return std::move(file.bytes);
    case FileRead::Status::unreadable:
    case FileRead::Status::too_large:
      // Only these two cases set `move_aside_`: the first write then renames the unusable file to
      // NAME.bak instead of overwriting it.
      move_aside_ = true;
      return std::nullopt;
    case FileRead::Status::missing:
    case FileRead::Status::not_regular:  // never replaced: see `write`
      return std::nullopt;
  }
  // Reached only if `status` holds a value outside the enumerators; treated like a missing file.
  return std::nullopt;
}

void KeptFile::refuse(std::string bytes) { refused_bytes_ = std::move(bytes); }

bool KeptFile::keep_found_file() {
  const std::filesystem::path backup = backup_of(path_);
  if (refused_bytes_) {
    // The refused bytes are written to the backup, so the file itself is left untouched.
    const Replaced copied = replace_file(backup, *refused_bytes_);
    if (copied == Replaced::not_regular) say_kept_in_memory(backup);
    if (copied != Replaced::done) return false;
    // Cleared only after the copy succeeded; until then every write tries the copy again and
    // leaves the file alone.
    refused_bytes_.reset();
  }
  if (move_aside_) {
    if (!move_aside(path_, backup)) return false;
    // Cleared only after a successful rename, so a failed rename is retried at the next write.
    move_aside_ = false;
  }
  return true;
}

void KeptFile::say_kept_in_memory(const std::filesystem::path& blocked) {
  // The line is printed at most once per `KeptFile`, whichever path was blocked.
  if (said_kept_in_memory_) return;
  said_kept_in_memory_ = true;
  std::fprintf(stderr, "%s is not a regular file; changes to %s are kept in memory only\n",
               blocked.c_str(), what_.c_str());
}

void KeptFile::write(std::string_view bytes) {
  std::error_code ignored;
  // Any error is discarded; the backup and replacement steps run regardless.
  std::filesystem::create_directories(path_.parent_path(), ignored);
  // Without its copy the file found at start stays as it is; the next change
  // tries again.
  if (!keep_found_file()) return;
  // Only a non-regular target is reported; other failures are silent, and the caller's value stays
  // in memory.
  if (replace_file(path_, bytes) == Replaced::not_regular) say_kept_in_memory(path_);
}

}  // namespace storage

// Loading and saving the record of the store.
#include "installations/store.h"

#include <cstddef>
#include <cstdio>
#include <system_error>

#include "installations/file_io.h"
#include "installations/json.h"

namespace installations {
namespace {

constexpr const char* kFileName = "installations.json";
constexpr const char* kBackupSuffix = ".bak";
// Far beyond any list of installations a person keeps; a larger file is
// refused without being read.
constexpr std::size_t kMaxFileBytes = 16 * 1024 * 1024;

std::filesystem::path backup_of(const std::filesystem::path& path) {
  std::filesystem::path backup = path;
  backup += kBackupSuffix;
  return backup;
}

}  // namespace

std::shared_ptr<Store> Store::load(std::optional<std::filesystem::path> config_dir) {
  if (!config_dir) return std::shared_ptr<Store>(new Store(std::nullopt, {}, {}));

  std::filesystem::path path = *config_dir / kFileName;
  remove_stale_temporaries(path);
  FileRead file = read_file(path, kMaxFileBytes);
  Installations record;
  Keep keep;
  switch (file.status) {
    case FileRead::Status::read: {
      auto read = read_json(file.bytes);
      // A refused file counts as the empty record, but its bytes are kept so
      // that the first write does not destroy what a person may still want.
      if (read)
        record = std::move(read.value());
      else
        keep.refused_bytes = std::move(file.bytes);
      break;
    }
    case FileRead::Status::unreadable:
    case FileRead::Status::too_large:
      keep.move_aside = true;
      break;
    case FileRead::Status::missing:
    case FileRead::Status::not_regular:  // never replaced: see `save`
      break;
  }
  return std::shared_ptr<Store>(new Store(std::move(path), std::move(record), std::move(keep)));
}

Store::Store(std::optional<std::filesystem::path> path, Installations record, Keep keep)
    : path_(std::move(path)), data_(std::move(record)), keep_(std::move(keep)) {}

Installations Store::get() {
  auto lock = data_.lock();
  if (lock.poisoned()) return Installations{};
  return *lock;
}

bool Store::keep_found_file() {
  const std::filesystem::path backup = backup_of(*path_);
  if (keep_.refused_bytes) {
    const Replaced copied = replace_file(backup, *keep_.refused_bytes);
    if (copied == Replaced::not_regular) say_kept_in_memory(backup);
    if (copied != Replaced::done) return false;
    keep_.refused_bytes.reset();
  }
  if (keep_.move_aside) {
    if (!move_aside(*path_, backup)) return false;
    keep_.move_aside = false;
  }
  return true;
}

void Store::say_kept_in_memory(const std::filesystem::path& blocked) {
  if (said_kept_in_memory_) return;
  said_kept_in_memory_ = true;
  std::fprintf(stderr,
               "%s is not a regular file; changes to the installations are kept in memory "
               "only\n",
               blocked.c_str());
}

void Store::save(const Installations& record) {
  if (!path_) return;
  std::error_code ignored;
  std::filesystem::create_directories(path_->parent_path(), ignored);

  // Without its copy the file found at start stays as it is; the next change
  // that alters the record tries again.
  if (!keep_found_file()) return;
  if (replace_file(*path_, to_json_pretty(record)) == Replaced::not_regular)
    say_kept_in_memory(*path_);
}

}  // namespace installations

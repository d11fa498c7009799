// The one holder of the record in the process: loaded once from
// installations.json, handed out as copies, changed under one lock, and
// written back whenever a change altered it. Safe to share between the main
// thread and worker threads.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "common/guarded.h"
#include "installations/installations.h"
#include "storage/kept_file.h"

namespace installations {

class Store {
 public:
  // Reads config_dir/installations.json. Never fails: without a directory
  // the store lives in memory only; a missing, unreadable, refused or too
  // large file, or anything there that is not a regular file, gives the empty
  // record. Temporary files that an interrupted write left are removed.
  static std::shared_ptr<Store> load(std::optional<std::filesystem::path> config_dir);

  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // A copy of the record; the empty record while the lock is poisoned.
  Installations get();

  // Applies the change (a callable taking `Installations&`) under the lock,
  // writes the file when the record is no longer equal to the one before, and
  // answers what the change returned. Poisoning is ignored. The change must
  // not call the store: the lock is not re-entrant.
  template <class Change>
  std::invoke_result_t<Change&, Installations&> update(Change&& change) {
    using Value = std::invoke_result_t<Change&, Installations&>;
    // A reference into the record would outlive the lock that guards it.
    static_assert(!std::is_reference_v<Value>, "a change answers a value, not a reference");
    auto lock = data_.lock();
    const Installations snapshot = *lock;
    if constexpr (std::is_void_v<Value>) {
      change(*lock);
      if (*lock != snapshot) save(*lock);
    } else {
      Value value = change(*lock);
      if (*lock != snapshot) save(*lock);
      return value;
    }
  }

  // The file's path; nothing when the store works in memory only.
  const std::optional<std::filesystem::path>& path() const { return path_; }

 private:
  Store(std::optional<storage::KeptFile> file, Installations record);

  // Writes the record to the file, replacing it atomically. Called with the
  // lock held; failures are ignored (the record in memory stays).
  void save(const Installations& record);

  const std::optional<std::filesystem::path> path_;
  common::Guarded<Installations> data_;
  // Guarded by the lock of `data_`.
  std::optional<storage::KeptFile> file_;
};

}  // namespace installations

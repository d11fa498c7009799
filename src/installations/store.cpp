// Loading and saving the record of the store.
#include "installations/store.h"

#include <system_error>

#include "installations/file_io.h"
#include "installations/json.h"

namespace installations {
namespace {

constexpr const char* kFileName = "installations.json";
constexpr const char* kBackupSuffix = ".bak";

}  // namespace

std::shared_ptr<Store> Store::load(std::optional<std::filesystem::path> config_dir) {
  if (!config_dir) return std::shared_ptr<Store>(new Store(std::nullopt, {}, std::nullopt));

  std::filesystem::path path = *config_dir / kFileName;
  std::optional<std::string> bytes = read_file(path);
  if (!bytes) return std::shared_ptr<Store>(new Store(std::move(path), {}, std::nullopt));

  auto record = read_json(*bytes);
  // A refused file counts as the empty record, but its bytes are kept so that
  // the first write does not destroy what a person may still want back.
  if (!record) return std::shared_ptr<Store>(new Store(std::move(path), {}, std::move(bytes)));
  return std::shared_ptr<Store>(
      new Store(std::move(path), std::move(record.value()), std::nullopt));
}

Store::Store(std::optional<std::filesystem::path> path, Installations record,
             std::optional<std::string> refused_bytes)
    : path_(std::move(path)), data_(std::move(record)), refused_bytes_(std::move(refused_bytes)) {}

Installations Store::get() {
  auto lock = data_.lock();
  if (lock.poisoned()) return Installations{};
  return *lock;
}

void Store::save(const Installations& record) {
  if (!path_) return;
  std::error_code ignored;
  std::filesystem::create_directories(path_->parent_path(), ignored);

  if (refused_bytes_) {
    std::filesystem::path backup = *path_;
    backup += kBackupSuffix;
    // Without its copy the refused file stays as it is; the next change that
    // alters the record tries again.
    if (!replace_file(backup, *refused_bytes_)) return;
    refused_bytes_.reset();
  }
  replace_file(*path_, to_json_pretty(record));
}

}  // namespace installations

// Loading and saving the record of the store.
#include "installations/store.h"

#include <cstddef>
#include <utility>

#include "installations/json.h"

namespace installations {
namespace {

constexpr const char* kFileName = "installations.json";
// Far beyond any list of installations a person keeps; a larger file is
// refused without being read.
constexpr std::size_t kMaxFileBytes = 16 * 1024 * 1024;

}  // namespace

std::shared_ptr<Store> Store::load(std::optional<std::filesystem::path> config_dir) {
  if (!config_dir) return std::shared_ptr<Store>(new Store(std::nullopt, {}));

  storage::KeptFile file(*config_dir / kFileName, "the installations");
  Installations record;
  if (std::optional<std::string> bytes = file.read(kMaxFileBytes)) {
    auto read = read_json(*bytes);
    // A refused file counts as the empty record, but its bytes are kept so
    // that the first write does not destroy what a person may still want.
    if (read)
      record = std::move(read.value());
    else
      file.refuse(std::move(*bytes));
  }
  return std::shared_ptr<Store>(new Store(std::move(file), std::move(record)));
}

Store::Store(std::optional<storage::KeptFile> file, Installations record)
    : path_(file ? std::optional(file->path()) : std::nullopt),
      data_(std::move(record)),
      file_(std::move(file)) {}

Installations Store::get() {
  auto lock = data_.lock();
  if (lock.poisoned()) return Installations{};
  return *lock;
}

void Store::save(const Installations& record) {
  if (file_) file_->write(to_json_pretty(record));
}

}  // namespace installations

// Reading, writing and keeping the trusted certificates.
#include "certificates/trusted.h"

#include <nlohmann/json.hpp>
#include <utility>

namespace certificates {
namespace {

constexpr const char* kFileName = "trusted-certificates.json";
// A certificate takes a few kilobytes; far more than anyone trusts by hand.
constexpr std::size_t kMaxFileBytes = 4 * 1024 * 1024;

// Accepts one flat object of strings and nothing else: the reader stops at
// the first event that does not fit, and keeps no tree of what it read.
class Reader : public nlohmann::json_sax<nlohmann::json> {
 public:
  Trusted trusted;

  bool null() override { return false; }
  bool boolean(bool) override { return false; }
  bool number_integer(number_integer_t) override { return false; }
  bool number_unsigned(number_unsigned_t) override { return false; }
  bool number_float(number_float_t, const string_t&) override { return false; }
  bool binary(binary_t&) override { return false; }
  bool start_array(std::size_t) override { return false; }
  bool end_array() override { return false; }
  bool start_object(std::size_t) override { return !std::exchange(opened_, true); }
  bool end_object() override { return true; }
  bool key(string_t& name) override {
    if (trusted.contains(name)) return false;  // named twice
    key_ = std::move(name);
    return true;
  }
  bool string(string_t& value) override {
    if (!opened_ || !key_) return false;
    trusted.emplace(std::move(*key_), std::move(value));
    key_.reset();
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  bool opened_ = false;
  std::optional<std::string> key_;
};

}  // namespace

std::optional<Trusted> read_json(std::string_view bytes) {
  // The parser would pass over a byte order mark; the app never writes one.
  if (bytes.starts_with("\xEF\xBB\xBF")) return std::nullopt;
  Reader reader;
  if (!nlohmann::json::sax_parse(bytes.begin(), bytes.end(), &reader,
                                 nlohmann::json::input_format_t::json, /*strict=*/true,
                                 /*ignore_comments=*/false))
    return std::nullopt;
  return std::move(reader.trusted);
}

std::string to_json(const Trusted& trusted) {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  for (const auto& [host, pem] : trusted) object[host] = pem;
  // Texts that are not UTF-8 never reach here (hosts and PEM are ASCII);
  // replacing keeps dump() from throwing all the same.
  return object.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

std::shared_ptr<Store> Store::load(std::optional<std::filesystem::path> config_dir) {
  if (!config_dir) return std::shared_ptr<Store>(new Store(std::nullopt, {}));
  storage::KeptFile file(*config_dir / kFileName, "the trusted certificates");
  Trusted trusted;
  if (std::optional<std::string> bytes = file.read(kMaxFileBytes)) {
    if (auto read = read_json(*bytes))
      trusted = std::move(*read);
    else
      file.refuse(std::move(*bytes));
  }
  return std::shared_ptr<Store>(new Store(std::move(file), std::move(trusted)));
}

Store::Store(std::optional<storage::KeptFile> file, Trusted trusted)
    : data_(std::move(trusted)), file_(std::move(file)) {}

Trusted Store::get() {
  auto lock = data_.lock();
  if (lock.poisoned()) return {};
  return *lock;
}

std::optional<std::string> Store::certificate(std::string_view host) {
  auto lock = data_.lock();
  if (lock.poisoned()) return std::nullopt;
  auto found = lock->find(host);
  if (found == lock->end()) return std::nullopt;
  return found->second;
}

template <class Change>
void Store::update(Change&& change) {
  auto lock = data_.lock();
  const Trusted before = *lock;
  change(*lock);
  if (*lock != before && file_) file_->write(to_json(*lock));
}

void Store::trust(const std::string& host, const std::string& pem) {
  update([&](Trusted& trusted) { trusted[host] = pem; });
}

void Store::forget(std::string_view host) {
  update([host](Trusted& trusted) {
    if (auto found = trusted.find(host); found != trusted.end()) trusted.erase(found);
  });
}

}  // namespace certificates

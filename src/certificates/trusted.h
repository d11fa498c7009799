// The certificates that the person chose to trust, one per host, and the
// store that keeps them in trusted-certificates.json of the configuration
// folder: {"host": "PEM text", ...}. Nothing here talks to a network
// session; the app hands the certificates to the shell.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/guarded.h"
#include "storage/kept_file.h"

namespace certificates {

// Host (as an address serialises it) → the certificate in PEM form.
using Trusted = std::map<std::string, std::string, std::less<>>;

// Exactly one JSON object whose members are all strings, none named twice,
// with optional white space around it. Nothing for anything else (a byte
// order mark included).
std::optional<Trusted> read_json(std::string_view bytes);

// Two-space indentation, members in host order.
std::string to_json(const Trusted& trusted);

class Store {
 public:
  // Reads config_dir/trusted-certificates.json. Never fails: without a
  // directory the store lives in memory only; a missing, unreadable, damaged
  // or too large file counts as empty (and is kept beside it as .bak at the
  // first write).
  static std::shared_ptr<Store> load(std::optional<std::filesystem::path> config_dir);

  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // A copy of all; empty while the lock is poisoned.
  Trusted get();
  // The certificate trusted for the host, if any.
  std::optional<std::string> certificate(std::string_view host);
  // Trusts the certificate for the host, in place of any other one.
  void trust(const std::string& host, const std::string& pem);
  void forget(std::string_view host);

 private:
  Store(std::optional<storage::KeptFile> file, Trusted trusted);

  template <class Change>
  void update(Change&& change);

  common::Guarded<Trusted> data_;
  // Guarded by the lock of `data_`.
  std::optional<storage::KeptFile> file_;
};

}  // namespace certificates

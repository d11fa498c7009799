// The permission policy of the command bridge and the gate that applies it
// to every request from a page.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/glob.h"
#include "url/url.h"

namespace config {

// Where a request came from: a page of the local origin, or any other page
// (with its address).
struct RequestOrigin {
  bool local = false;
  std::string address;
};

// Local when the page's scheme and host are those of the local origin.
RequestOrigin request_origin(std::string_view page_address);
bool is_local(const url::Url& address);

struct CommandEntry {
  bool local_context = true;          // false: remote, with a pattern
  std::string remote_pattern;         // remote contexts only
  std::vector<std::string> windows;   // glob patterns for the window label
  std::vector<std::string> webviews;  // glob patterns for the webview label
  std::optional<std::uint64_t> scope;

  friend bool operator==(const CommandEntry&, const CommandEntry&) = default;
};

// One group of the shell's command catalogue: a core module or a service,
// with the names of all its commands.
struct PermissionGroup {
  std::string name;
  bool service = false;
  std::vector<std::string> commands;
};

// The policy as the build resolved it from the app's grant: command key to
// the entries that admit it.
struct ResolvedPolicy {
  std::map<std::string, std::vector<CommandEntry>, std::less<>> allowed;
  std::map<std::string, std::vector<CommandEntry>, std::less<>> denied;
  // True when the app's own commands go through the check as well.
  bool app_permissions = false;
};

// A command key of a core module or a service, "<module>:<command>", split
// at its first ":". Nothing for an app command's bare name.
struct ModuleKey {
  std::string_view module;
  std::string_view command;
};
std::optional<ModuleKey> split_key(std::string_view key);

// The resolved policy and the catalogue, built once at start-up. Every
// glob pattern is compiled here, once; lookups lock one mutex.
class PermissionAuthority {
 public:
  PermissionAuthority(std::vector<PermissionGroup> catalogue, ResolvedPolicy policy);
  PermissionAuthority(const PermissionAuthority&) = delete;
  PermissionAuthority& operator=(const PermissionAuthority&) = delete;

  struct Resolution {
    // The entries that admit the call; nothing when none does.
    std::optional<std::vector<CommandEntry>> entries;
    bool app_permissions = false;
  };

  // Resolves one request and reads the app-permissions flag under one lock.
  Resolution resolve(std::string_view key, std::string_view window_label,
                     std::string_view webview_label, const RequestOrigin& origin) const;

  // Whether the key names a command of the catalogue's modules or services.
  bool knows(std::string_view key) const;

  // The keys of the allowed map, in key order.
  std::vector<std::string> allowed_keys() const;

 private:
  struct Compiled {
    CommandEntry entry;
    std::optional<Glob> remote;
    std::vector<Glob> windows;
    std::vector<Glob> webviews;
  };
  using Table = std::map<std::string, std::vector<Compiled>, std::less<>>;

  static Table compile(const std::map<std::string, std::vector<CommandEntry>, std::less<>>& map);
  static bool context_matches(const Compiled& compiled, const RequestOrigin& origin);

  mutable std::mutex mutex_;
  std::vector<PermissionGroup> catalogue_;
  Table allowed_;
  Table denied_;
  bool app_permissions_ = false;
};

// What the gate makes of one request.
struct GateDecision {
  enum class Kind {
    drop,    // wrong invocation key: run nothing, answer nothing
    refuse,  // fail the call with `error`
    module,  // dispatch to a core module or service handler
    app,     // dispatch to the app's command dispatcher
  };
  Kind kind = Kind::refuse;
  std::string error;
  std::string module;   // Kind::module: the module or service name
  std::string command;  // Kind::module: the command within it; Kind::app: the key
};

struct GateRequest {
  std::string_view key;
  std::string_view window_label;
  std::string_view webview_label;
  // The address of the document that made the call, as the bridge's own
  // script world reports it.
  std::string_view page_address;
  std::string_view invoke_key;  // as the request carries it
  // The call comes from a frame that cannot read its top document's
  // address: a page of another origin holds it.
  bool framed_by_other_origin = false;
};

// Decides one request: the invocation key first, then a frame inside a page
// of another origin (always refused), then the origin and the resolution,
// then the check, then where the call goes. Writes one line to standard
// error for a dropped request and never throws.
GateDecision decide(PermissionAuthority& authority, const GateRequest& request,
                    std::string_view expected_invoke_key);

// The texts a refused or unknown call fails with.
std::string not_allowed(std::string_view key);
std::string not_found(std::string_view name);

}  // namespace config

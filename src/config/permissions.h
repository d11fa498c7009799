// The permission policy of the command bridge and the gate that applies it
// to every request from a page.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace config {

// Where a request came from: a page of the local origin, or any other page
// (with its address).
struct RequestOrigin {
  bool local = false;
  std::string address;
};

// Local when the page's scheme and host are those of the local origin.
RequestOrigin request_origin(std::string_view page_address);

struct CommandEntry {
  bool local_context = true;           // false: remote, with a pattern
  std::string remote_pattern;          // remote contexts only
  std::vector<std::string> windows;    // glob patterns for the window label
  std::vector<std::string> webviews;   // glob patterns for the webview label
  std::optional<std::uint64_t> scope;
};

// The resolved policy and the catalogue, built once at start-up.
class PermissionAuthority;

// What the gate makes of one request.
struct GateDecision {
  enum class Kind {
    drop,     // wrong invocation key: run nothing, answer nothing
    refuse,   // fail the call with `error`
    module,   // dispatch to a core module or service handler
    app,      // dispatch to the app's command dispatcher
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
  std::string_view page_address;
  std::string_view invoke_key;  // as the request carries it
};

GateDecision decide(PermissionAuthority& authority, const GateRequest& request,
                    std::string_view expected_invoke_key);

// The texts a refused or unknown call fails with.
std::string not_allowed(std::string_view key);
std::string not_found(std::string_view name);

}  // namespace config

// The gate of the command bridge: which page a request came from, whether
// the policy admits it, and where it goes.
#include <cstdio>

#include "config/config.h"
#include "config/permissions.h"
#include "url/url.h"

namespace config {

bool is_local(const url::Url& address) {
  return address.scheme() == LOCAL_SCHEME && address.host() && address.hostname() == LOCAL_HOST;
}

RequestOrigin request_origin(std::string_view page_address) {
  // Compared as parsed values: a prefix test on the text would take
  // "app://localhost.example/" or "app://localhost@evil/" for local.
  const auto parsed = url::parse(page_address);
  if (parsed && is_local(*parsed)) return RequestOrigin{true, {}};
  return RequestOrigin{false, std::string(page_address)};
}

std::string not_allowed(std::string_view key) {
  return "Command " + std::string(key) + " not allowed by ACL";
}

std::string not_found(std::string_view name) {
  return "Command " + std::string(name) + " not found";
}

GateDecision decide(PermissionAuthority& authority, const GateRequest& request,
                    std::string_view expected_invoke_key) {
  GateDecision decision;
  if (request.invoke_key != expected_invoke_key) {
    // The expected key is what keeps page scripts from posting to the bridge
    // directly, so it never goes into a log.
    std::fputs("dropped a command call with a wrong invocation key\n", stderr);
    decision.kind = GateDecision::Kind::drop;
    return decision;
  }

  // The start page never runs in a frame, and a local page that another
  // origin frames is steered by that page (a disguised button over its
  // "Verbinden", say). Nor may the frame be judged by the address its
  // window shows: while the window navigates, that names the page being
  // loaded, which may be the start page, while the frame still runs.
  if (request.framed_by_other_origin) {
    decision.kind = GateDecision::Kind::refuse;
    decision.error = not_allowed(request.key);
    return decision;
  }

  const auto origin = request_origin(request.page_address);
  const auto resolution =
      authority.resolve(request.key, request.window_label, request.webview_label, origin);

  // Any key of the "<module>:<command>" form counts as a module's, known or
  // not, so a service this build lacks is refused like one it has.
  const auto module_key = split_key(request.key);
  const bool check = module_key || !origin.local || resolution.app_permissions;
  if (check && !resolution.entries) {
    decision.kind = GateDecision::Kind::refuse;
    decision.error = not_allowed(request.key);
    return decision;
  }

  if (module_key) {
    decision.kind = GateDecision::Kind::module;
    decision.module = std::string(module_key->module);
    decision.command = std::string(module_key->command);
  } else {
    decision.kind = GateDecision::Kind::app;
    decision.command = std::string(request.key);
  }
  return decision;
}

}  // namespace config

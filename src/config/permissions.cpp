// The permission authority: the resolved policy with its window, webview and
// address patterns compiled, and the catalogue, behind one mutex.
#include "config/permissions.h"

#include <algorithm>

namespace config {

// Splits at the first colon only: "fs:read:x" gives module "fs" and command "read:x", and ":"
// gives two empty parts. Both parts view the caller's key, so that text must outlive the result.
std::optional<ModuleKey> split_key(std::string_view key) {
  const auto colon = key.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  return ModuleKey{key.substr(0, colon), key.substr(colon + 1)};
}

PermissionAuthority::PermissionAuthority(std::vector<PermissionGroup> catalogue,
                                         ResolvedPolicy policy)
    : catalogue_(std::move(catalogue)),
      allowed_(compile(policy.allowed)),
      denied_(compile(policy.denied)),
      app_permissions_(policy.app_permissions) {}

// Only remote-context entries get a compiled address pattern; local ones keep it empty. Window and
// webview patterns keep their order, and each compiled entry keeps a copy of its source entry for
// the resolution.
PermissionAuthority::Table PermissionAuthority::compile(
    const std::map<std::string, std::vector<CommandEntry>, std::less<>>& map) {
  Table table;
  for (const auto& [key, entries] : map) {
    auto& compiled = table[key];
    for (const auto& entry : entries) {
      Compiled one{entry, std::nullopt, {}, {}};
      if (!entry.local_context) one.remote.emplace(entry.remote_pattern);
      for (const auto& pattern : entry.windows) one.windows.emplace_back(pattern);
      for (const auto& pattern : entry.webviews) one.webviews.emplace_back(pattern);
      compiled.push_back(std::move(one));
    }
  }
  return table;
}

// A local entry matches only local origins. A remote entry matches only a non-local origin whose
// whole address fits its pattern.
bool PermissionAuthority::context_matches(const Compiled& compiled, const RequestOrigin& origin) {
  if (compiled.entry.local_context) return origin.local;
  return !origin.local && compiled.remote && compiled.remote->matches(origin.address);
}

// The app-permissions flag is copied before any early return, so every resolution carries it, even
// when the entries stay empty.
PermissionAuthority::Resolution PermissionAuthority::resolve(std::string_view key,
                                                             std::string_view window_label,
                                                             std::string_view webview_label,
                                                             const RequestOrigin& origin) const {
  std::lock_guard lock(mutex_);
  Resolution resolution;
  resolution.app_permissions = app_permissions_;

  // A matching denial wins over every grant, whatever the window.
  if (auto denied = denied_.find(key); denied != denied_.end()) {
    // A denial needs only a matching context; window and webview labels play no part in it.
    for (const auto& compiled : denied->second)
      if (context_matches(compiled, origin)) return resolution;
  }

  auto allowed = allowed_.find(key);
  if (allowed == allowed_.end()) return resolution;

  std::vector<CommandEntry> admitted;
  for (const auto& compiled : allowed->second) {
    if (!context_matches(compiled, origin)) continue;
    const auto matches = [](const std::vector<Glob>& globs, std::string_view label) {
      return std::any_of(globs.begin(), globs.end(),
                         [&](const Glob& glob) { return glob.matches(label); });
    };
    // Either label is enough: an entry with windows ["main"] and no webviews admits window "main"
    // with any webview label.
    if (matches(compiled.webviews, webview_label) || matches(compiled.windows, window_label))
      admitted.push_back(compiled.entry);
  }
  // When no entry matches, the entries stay empty, never an empty list, so the gate can test for
  // their presence.
  if (!admitted.empty()) resolution.entries = std::move(admitted);
  return resolution;
}

// A bare name without a colon is never known. The first group whose name equals the module
// decides, so a later group with the same name is never consulted.
bool PermissionAuthority::knows(std::string_view key) const {
  const auto split = split_key(key);
  if (!split) return false;
  std::lock_guard lock(mutex_);
  for (const auto& group : catalogue_) {
    if (group.name != split->module) continue;
    return std::find(group.commands.begin(), group.commands.end(), split->command) !=
           group.commands.end();
  }
  return false;
}

// The keys come in the map's byte-wise order, not in the order the policy listed them.
std::vector<std::string> PermissionAuthority::allowed_keys() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> keys;
  for (const auto& [key, entries] : allowed_) keys.push_back(key);
  return keys;
}

}  // namespace config

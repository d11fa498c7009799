// The web data every view shares: our own web context (with the local
// origin's scheme), one persistent network session under the user's data
// and cache directories, and the user scripts injected into every page.
#pragma once

#include <webkit/webkit.h>

#include <memory>
#include <string>
#include <vector>

#include "common/result.h"
#include "config/config.h"
#include "shell/gtk/gobject_ptr.h"

namespace shell::gtk {

using UserScriptPtr = std::unique_ptr<WebKitUserScript, FreeWith<webkit_user_script_unref>>;

// The isolated script world of the command bridge and its message handler.
inline constexpr const char* BRIDGE_WORLD = "shell-bridge";
inline constexpr const char* BRIDGE_HANDLER = "shell";

struct WebData {
  // Spell checking is turned on once the first pages have loaded
  // (spell_checking.h): the pending source, and whether it has been.
  struct SpellChecking {
    guint timer = 0;
    bool on = false;
  };

  GObjectPtr<WebKitWebContext> context;
  GObjectPtr<WebKitNetworkSession> session;
  std::vector<UserScriptPtr> page_scripts;  // the page's own world
  UserScriptPtr bridge_script;              // the isolated world
  SpellChecking spell_checking;
};

// Main thread, once the GTK application has started.
// `bridge_script` is the text of the command bridge's script, injected into
// the isolated world BRIDGE_WORLD of every frame.
common::Result<WebData> make_web_data(const config::Config& config,
                                      const std::string& bridge_script);

// A user content manager for one view, holding the shared scripts and the
// bridge's message handler (its signal is the caller's to connect).
GObjectPtr<WebKitUserContentManager> make_content_manager(const WebData& data);

}  // namespace shell::gtk

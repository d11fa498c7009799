// Building the web context, the persistent network session and the scripts.
#include "shell/gtk/web/web_data.h"

#include <glib/gstdio.h>

#include <filesystem>

#include "shell/gtk/web/scheme.h"

namespace shell::gtk {
namespace {

// Builds a script injected into every frame at document start. A null world puts it in the page's
// own world, any other in the named isolated world. The source is copied into a std::string
// because a string_view need not end in a terminator.
UserScriptPtr all_frames_script(std::string_view source, const char* world) {
  const std::string text(source);
  WebKitUserScript* script =
      world ? webkit_user_script_new_for_world(text.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world,
                                               nullptr, nullptr)
            : webkit_user_script_new(text.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  return UserScriptPtr(script);
}

}  // namespace

common::Result<WebData> make_web_data(const config::Config& config,
                                      const std::string& bridge_script) {
  const std::string& identifier = config.settings.identifier;
  // Both directories are named after the application identifier beneath the user's data and cache
  // directories. Only the data directory is created here, with mode 0700 so only the user can read
  // it.
  const std::filesystem::path data_dir = std::filesystem::path(g_get_user_data_dir()) / identifier;
  const std::filesystem::path cache_dir =
      std::filesystem::path(g_get_user_cache_dir()) / identifier;
  // SQLite creates the cookie file but not the folders above it.
  if (g_mkdir_with_parents(data_dir.c_str(), 0700) != 0)
    return common::Error{"cannot create the web data directory " + data_dir.string()};

  WebData data;
  // The local scheme is registered on the fresh context before any view is made from it.
  data.context = GObjectPtr<WebKitWebContext>::adopt(webkit_web_context_new());
  register_local_scheme(data.context.get(), config);

  // The session keeps its website data and cache under these two directories.
  data.session = GObjectPtr<WebKitNetworkSession>::adopt(
      webkit_network_session_new(data_dir.c_str(), cache_dir.c_str()));
  WebKitCookieManager* cookies = webkit_network_session_get_cookie_manager(data.session.get());
  const std::filesystem::path cookie_file = data_dir / "cookies.sqlite";
  // Cookies go to an SQLite file inside the data directory, which is why that directory had to
  // exist first.
  webkit_cookie_manager_set_persistent_storage(cookies, cookie_file.c_str(),
                                               WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  // The app keeps no password: WebKit's sign-in sheet then offers no box
  // to remember one, and the session keeps a sign-in for its own life only.
  webkit_network_session_set_persistent_credential_storage_enabled(data.session.get(), FALSE);

  // Global scripts are added only when the settings enable the global script API; otherwise
  // page_scripts stays empty.
  if (config.settings.global_script_api)
    for (std::string_view source : config.global_scripts)
      data.page_scripts.push_back(all_frames_script(source, nullptr));
  data.bridge_script = all_frames_script(bridge_script, BRIDGE_WORLD);
  return data;
}

// Each view gets a manager of its own holding the same script objects. The page scripts are added
// first, then the bridge script, and the handler is registered in BRIDGE_WORLD, where the bridge
// script runs and gets its replies.
GObjectPtr<WebKitUserContentManager> make_content_manager(const WebData& data) {
  auto manager = GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  for (const auto& script : data.page_scripts)
    webkit_user_content_manager_add_script(manager.get(), script.get());
  webkit_user_content_manager_add_script(manager.get(), data.bridge_script.get());
  webkit_user_content_manager_register_script_message_handler_with_reply(
      manager.get(), BRIDGE_HANDLER, BRIDGE_WORLD);
  return manager;
}

}  // namespace shell::gtk

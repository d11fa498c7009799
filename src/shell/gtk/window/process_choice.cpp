// WebKit swaps the web process of a view on a navigation to another site:
// the new site gets a fresh process (bubblewrap sandbox, D-Bus proxy, the
// engine's start-up), and afterwards WebKit keeps a spare one warm for the
// next swap. For the start page that is pure cost. It leaves itself exactly
// once, by replacing its location with an installation, and what its process
// holds is no secret from that installation's page: the start page's own
// document is gone with the navigation (a replacement leaves no history
// entry to keep it), and the shell's scripts, the bridge's script world and
// its key are injected into installation pages too. So the installation that
// the start page opens takes over the start page's process, and the swap
// stays on for every navigation away from other pages.
#include "shell/gtk/window/process_choice.h"

#include <cstring>
#include <string>

#include "config/config.h"
#include "shell/gtk/window/permissions.h"

namespace shell::gtk {
namespace {

constexpr const char* PROCESS_SWAP = "ProcessSwapOnCrossSiteNavigation";

// WebKit's feature of that name, from the list of all features it knows.
WebKitFeature* process_swap_feature() {
  static WebKitFeature* const feature = [] {
    WebKitFeatureList* all = webkit_settings_get_all_features();
    WebKitFeature* found = nullptr;
    for (gsize i = 0; i < webkit_feature_list_get_length(all); ++i) {
      WebKitFeature* candidate = webkit_feature_list_get(all, i);
      if (std::strcmp(webkit_feature_get_identifier(candidate), PROCESS_SWAP) == 0) {
        found = webkit_feature_ref(candidate);
        break;
      }
    }
    webkit_feature_list_unref(all);
    return found;
  }();
  return feature;
}

// Whether the page the view shows, the one that has committed last, is a
// local one. The view's address would not do: while a load is under way it
// names the page being loaded, so a page on its way to the start page (or
// one that only asked to go there) could start another navigation that
// counts as leaving the start page and lands in its own process.
constexpr const char* SHOWS_LOCAL_PAGE = "shell-shows-local-page";

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  const char* shown = webkit_web_view_get_uri(view);  // at the commit: the page now shown
  const bool local = shown && config::request_origin(shown).local;
  g_object_set_data(G_OBJECT(view), SHOWS_LOCAL_PAGE, GINT_TO_POINTER(local));
}

// The address the navigation goes to.
std::string target_of(WebKitPolicyDecision* decision) {
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  return uri ? uri : "";
}

gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  WebKitFeature* feature = process_swap_feature();
  if (!feature) return FALSE;
  // A process learns which origins may notify when it starts: a page whose
  // permission changed since some process started gets a process of its own.
  const bool keep_process =
      g_object_get_data(G_OBJECT(view), SHOWS_LOCAL_PAGE) != nullptr &&
      notification_permission_settled(*static_cast<GtkWindowHandle*>(data), target_of(decision));
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  if (webkit_settings_get_feature_enabled(settings, feature) == keep_process)
    webkit_settings_set_feature_enabled(settings, feature, !keep_process);
  // Not handled: the window's own policy handler decides the navigation.
  return FALSE;
}

}  // namespace

void connect_process_choice(GtkWindowHandle& window) {
  g_signal_connect(window.view(), "load-changed", G_CALLBACK(on_load_changed), &window);
  g_signal_connect(window.view(), "decide-policy", G_CALLBACK(on_decide_policy), &window);
}

}  // namespace shell::gtk

// The view's signals as the window's hooks see them: navigation and
// new-window decisions, responses the view cannot show (downloads), page
// loads of the top document, and WebKit's request for a new view.
#include <libsoup/soup.h>

#include <cstring>
#include <string>

#include "shell/gtk/app_core.h"
#include "shell/gtk/hook_call.h"
#include "shell/gtk/window.h"

namespace shell::gtk {
namespace {

// Gives an empty string when WebKit has no URI, so callers can always pass the result to
// url::parse.
std::string request_address(WebKitNavigationAction* action) {
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  return uri ? uri : "";
}

WebKitNavigationAction* navigation_action(WebKitPolicyDecision* decision) {
  return webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
}

// An address that does not parse cannot be judged by the hooks: it is
// treated like a refused one.
bool allow_navigation(GtkWindowHandle& window, const std::string& address) {
  auto target = url::parse(address);
  if (!target) return false;
  return call_hook(false, [&] { return window.hooks().navigation(*target); });
}

bool allow_new_window(GtkWindowHandle& window, const std::string& address) {
  auto target = url::parse(address);
  if (!target) return false;
  return call_hook(false,
                   [&] { return window.hooks().new_window(*target) == NewWindowResponse::allow; });
}

bool is_attachment(WebKitURIResponse* response) {
  SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
  if (!headers) return false;
  char* disposition = nullptr;
  // A response with no Content-Disposition header is no attachment. The comparison ignores case,
  // so "Attachment" counts too.
  if (!soup_message_headers_get_content_disposition(headers, &disposition, nullptr)) return false;
  const bool attachment = disposition && g_ascii_strcasecmp(disposition, "attachment") == 0;
  g_free(disposition);
  return attachment;
}

// Returning TRUE means this handler has settled the decision with use, ignore or download. FALSE
// leaves it to WebKit's default handling.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
  auto& window = *static_cast<GtkWindowHandle*>(data);
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      // Top documents and frames alike.
      if (!window.hooks().navigation) return FALSE;
      if (allow_navigation(window, request_address(navigation_action(decision))))
        webkit_policy_decision_use(decision);
      else
        webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: {
      // Without a new_window hook, WebKit decides on its own and create is not filtered either.
      if (!window.hooks().new_window) return FALSE;
      const std::string address = request_address(navigation_action(decision));
      if (allow_new_window(window, address)) {
        // Stored so that the create signal that follows for this same address does not ask the
        // hook a second time.
        window.remember_allowed_new_window(address);
        webkit_policy_decision_use(decision);
      } else {
        webkit_policy_decision_ignore(decision);
      }
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
      auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
      // The view shows a response only when its MIME type is supported and it is not marked as an
      // attachment. A type it cannot show, or a supported one sent with a Content-Disposition of
      // attachment, becomes a download.
      if (webkit_response_policy_decision_is_mime_type_supported(response) &&
          !is_attachment(webkit_response_policy_decision_get_response(response)))
        return FALSE;
      webkit_policy_decision_download(decision);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

// window.open() reaches `create` without a new-window decision before it,
// links with a target do after one; the policy is asked once either way.
GtkWidget* on_create(WebKitWebView* view, WebKitNavigationAction* action, gpointer data) {
  auto& window = *static_cast<GtkWindowHandle*>(data);
  if (window.hooks().new_window) {
    const std::string address = request_address(action);
    // take_allowed_new_window uses up the remembered address. Only when nothing matches is the
    // hook asked, and null refuses the new view.
    if (!window.take_allowed_new_window(address) && !allow_new_window(window, address))
      return nullptr;
  }
  // With no new_window hook, every create request gets a plain window.
  return GTK_WIDGET(build_plain_window(window.app(), view));
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto& window = *static_cast<GtkWindowHandle*>(data);
  if (!window.hooks().page_load) return;
  // Only start and finish reach the hook; redirects and commits are dropped. The address is
  // whatever the view names at that moment.
  if (event != WEBKIT_LOAD_STARTED && event != WEBKIT_LOAD_FINISHED) return;
  const char* uri = webkit_web_view_get_uri(view);
  auto address = url::parse(uri ? uri : "");
  if (!address) return;
  const PageLoad kind = event == WEBKIT_LOAD_STARTED ? PageLoad::started : PageLoad::finished;
  call_hook([&] { window.hooks().page_load(window, kind, *address); });
}

}  // namespace

// The raw handle is each signal's data and there is no destroy notify, so these signals must be
// disconnected before the handle is destroyed.
void connect_view_signals(GtkWindowHandle& window) {
  WebKitWebView* view = window.view();
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), &window);
  g_signal_connect(view, "create", G_CALLBACK(on_create), &window);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &window);
}

}  // namespace shell::gtk

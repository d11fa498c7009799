// The view's signals as the window's hooks see them: navigation and
// new-window decisions, responses the view cannot show (downloads), page
// loads of the top document and their failures, WebKit's request for a new
// view, the end of the page's process, and the page's title.
#include <libsoup/soup.h>

#include <cstring>
#include <string>
#include <utility>

#include "shell/gtk/application/app_core.h"
#include "shell/gtk/application/memory_trim.h"
#include "shell/gtk/hook_call.h"
#include "shell/gtk/web/certificates.h"
#include "shell/gtk/web/spell_checking.h"
#include "shell/gtk/window/error_page.h"
#include "shell/gtk/window/load_failure.h"
#include "shell/gtk/window/page_request.h"
#include "shell/gtk/window/window.h"

namespace shell::gtk {
namespace {

std::string request_address(WebKitNavigationAction* action) {
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  return uri ? uri : "";
}

WebKitNavigationAction* navigation_action(WebKitPolicyDecision* decision) {
  return webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
}

// WebKit's own word on whether a click or a key press of the person led to
// the request; script that runs from a timer or a fetch callback has none.
Initiator initiator(WebKitNavigationAction* action) {
  return webkit_navigation_action_is_user_gesture(action) ? Initiator::person : Initiator::page;
}

// An address that does not parse cannot be judged by the hooks: it is
// treated like a refused one.
bool allow_navigation(GtkWindowHandle& window, WebKitNavigationAction* action) {
  const std::string address = request_address(action);
  auto target = url::parse(address);
  if (!target) return false;
  const Initiator by = initiator(action);
  window.note_navigation(address, by);
  return call_hook(false, [&] { return window.hooks().navigation(*target, by); });
}

bool allow_new_window(GtkWindowHandle& window, WebKitNavigationAction* action) {
  auto target = url::parse(request_address(action));
  if (!target) return false;
  return call_hook(false, [&] {
    return window.hooks().new_window(*target, initiator(action)) == NewWindowResponse::allow;
  });
}

bool is_attachment(WebKitURIResponse* response) {
  SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
  if (!headers) return false;
  char* disposition = nullptr;
  if (!soup_message_headers_get_content_disposition(headers, &disposition, nullptr)) return false;
  const bool attachment = disposition && g_ascii_strcasecmp(disposition, "attachment") == 0;
  g_free(disposition);
  return attachment;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
  auto& window = *static_cast<GtkWindowHandle*>(data);
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      // Top documents and frames alike.
      if (!window.hooks().navigation) return FALSE;
      if (allow_navigation(window, navigation_action(decision)))
        webkit_policy_decision_use(decision);
      else
        webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: {
      if (!window.hooks().new_window) return FALSE;
      WebKitNavigationAction* action = navigation_action(decision);
      if (allow_new_window(window, action)) {
        window.remember_allowed_new_window(request_address(action));
        webkit_policy_decision_use(decision);
      } else {
        webkit_policy_decision_ignore(decision);
      }
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
      auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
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
    if (!window.take_allowed_new_window(request_address(action)) &&
        !allow_new_window(window, action))
      return nullptr;
  }
  return GTK_WIDGET(build_plain_window(window.app(), view));
}

// The page-load hook hears of the top document only, and of the address
// being loaded rather than the page being left. WebKit's load events concern
// the top document, but at their start the view still names the old page;
// the view's main resource, which starts right after, names the new one.
// Frames have no load events and their resources are never the main one.

void report(GtkWindowHandle& window, PageLoad kind, const std::string& address) {
  auto parsed = url::parse(address);
  if (!parsed) return;
  call_hook([&] { window.hooks().page_load(window, kind, *parsed); });
}

// Reports the top document's load as going to `address`, unless it was
// reported there already (a main resource and the commit after it).
void report_loading(GtkWindowHandle& window, PageLoad kind, const char* address) {
  auto& load = window.top_load();
  const std::string key = without_fragment(address);
  if (load.reported == key) return;
  load.reported = key;
  report(window, kind, address ? address : "");
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto& window = *static_cast<GtkWindowHandle*>(data);
  if (event == WEBKIT_LOAD_FINISHED) {
    trim_heap_soon(window.app().heap_trim_timer());
    check_spelling_soon(window.app().web_data());
  }
  if (!window.hooks().page_load) return;
  auto& load = window.top_load();
  const char* uri = webkit_web_view_get_uri(view);
  if (event == WEBKIT_LOAD_STARTED) {
    load.process_gone = false;
    load.tls.reset();
    // The error page's blank page stands for the failed address, which the
    // hooks heard of already; it is no load of its own.
    load.placeholder = std::exchange(load.placeholder_expected, false);
    if (load.placeholder) return;
  }
  if (load.placeholder) {
    if (event == WEBKIT_LOAD_COMMITTED) {
      load.committed = true;
      load.shown = uri ? uri : "";
    }
    return;
  }
  switch (event) {
    case WEBKIT_LOAD_STARTED:
      load.reported.reset();
      load.committed = false;
      return;
    case WEBKIT_LOAD_REDIRECTED:
      report_loading(window, PageLoad::redirected, uri);
      return;
    case WEBKIT_LOAD_COMMITTED:
      // Another page took the place of the error page.
      hide_error_page(window);
      // A page restored from the history cache, or one that no resource
      // load brought (about:blank), is first heard of here.
      report_loading(window, PageLoad::started, uri);
      load.committed = true;
      load.shown = uri ? uri : "";
      return;
    case WEBKIT_LOAD_FINISHED:
      // A load that failed before it committed left the page as it was.
      if (load.committed) report(window, PageLoad::finished, uri ? uri : "");
      return;
  }
}

void on_resource_load_started(WebKitWebView* view, WebKitWebResource* resource,
                              WebKitURIRequest* request, gpointer data) {
  auto& window = *static_cast<GtkWindowHandle*>(data);
  if (!window.hooks().page_load || resource != webkit_web_view_get_main_resource(view)) return;
  const auto& load = window.top_load();
  if (load.placeholder || load.placeholder_expected) return;
  report_loading(window, PageLoad::started, webkit_uri_request_get_uri(request));
}

// The certificate comes with a signal of its own, right before the failure
// (which WebKit reports because this handler leaves it unhandled).
gboolean on_load_failed_with_tls_errors(WebKitWebView*, char* uri, GTlsCertificate* certificate,
                                        GTlsCertificateFlags errors, gpointer data) {
  auto& window = *static_cast<GtkWindowHandle*>(data);
  window.top_load().tls = GtkWindowHandle::TopDocumentLoad::Tls{
      uri ? uri : "", GObjectPtr<GTlsCertificate>::retain(certificate), errors};
  return FALSE;
}

// The failure as the load-failed hook hears of it: for a certificate that
// was not accepted, with the certificate the server sent for this load.
LoadFailure failure_of(GtkWindowHandle& window, url::Url address, const char* uri,
                       const GError* error) {
  LoadFailure failure{std::move(address), load_error_of(error), {}, std::nullopt};
  auto& tls = window.top_load().tls;
  if (tls && tls->address == (uri ? uri : "")) {
    failure.error = LoadError::tls;
    failure.problems = tls_problems(tls->flags);
    if (tls->certificate) failure.certificate = certificate_facts(tls->certificate.get());
  }
  tls.reset();
  return failure;
}

gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent event, char* uri, GError* error,
                        gpointer data) {
  auto& window = *static_cast<GtkWindowHandle*>(data);
  auto& load = window.top_load();
  if (window.hooks().load_failed) {
    if (auto address = url::parse(uri ? uri : "")) {
      const LoadFailure failure = failure_of(window, std::move(*address), uri, error);
      // The app's error page stands in the failed page's place, which stays
      // the page being shown; WebKit's own page is not wanted.
      if (call_hook(false, [&] { return window.hooks().load_failed(window, failure); }))
        return TRUE;
    }
  }
  // Only a failure before the commit leaves the old page in place (a
  // download, a cancelled or refused load).
  if (window.hooks().page_load && event == WEBKIT_LOAD_STARTED && load.shown) {
    load.reported.reset();
    report(window, PageLoad::abandoned, *load.shown);
  }
  return FALSE;
}

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                               gpointer data) {
  auto& window = *static_cast<GtkWindowHandle*>(data);
  if (!window.hooks().page_process_ended || reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  // The page the view showed or was loading; the view may forget it soon.
  auto& load = window.top_load();
  const char* uri = webkit_web_view_get_uri(view);
  auto page = url::parse(uri && *uri ? std::string(uri) : load.reported.value_or(""));
  load = {};
  load.process_gone = true;
  if (!page) return;
  const ReachedBy reached = page_reached_by(view);
  call_hook([&] { window.hooks().page_process_ended(window, *page, reached); });
}

// The page's title, and with it the window's, as the title hook words it.
void on_title_changed(WebKitWebView*, GParamSpec*, gpointer data) {
  show_page_title(*static_cast<GtkWindowHandle*>(data));
}

}  // namespace

std::string without_fragment(const char* address) {
  std::string text = address ? address : "";
  if (auto hash = text.find('#'); hash != std::string::npos) text.erase(hash);
  return text;
}

void show_title(GtkWindowHandle& window, const url::Url& page, const std::string& title) {
  if (!window.gtk_window() || !window.hooks().title) return;
  const std::string text =
      call_hook(std::string(), [&] { return window.hooks().title(page, title); });
  if (!text.empty()) gtk_window_set_title(window.gtk_window(), text.c_str());
}

void show_page_title(GtkWindowHandle& window) {
  // The error page's title stands while it shows; its blank page has none.
  if (!window.open() || error_page_shown(window)) return;
  WebKitWebView* view = window.view();
  const char* uri = webkit_web_view_get_uri(view);
  auto page = url::parse(uri ? uri : "");
  if (!page) return;
  const char* title = webkit_web_view_get_title(view);
  show_title(window, *page, title ? title : "");
}

void connect_view_signals(GtkWindowHandle& window) {
  WebKitWebView* view = window.view();
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), &window);
  g_signal_connect(view, "create", G_CALLBACK(on_create), &window);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &window);
  g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), &window);
  if (window.hooks().load_failed)
    g_signal_connect(view, "load-failed-with-tls-errors",
                     G_CALLBACK(on_load_failed_with_tls_errors), &window);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), &window);
  if (window.hooks().page_load)
    g_signal_connect(view, "resource-load-started", G_CALLBACK(on_resource_load_started), &window);
  if (window.hooks().title)
    g_signal_connect(view, "notify::title", G_CALLBACK(on_title_changed), &window);
  if (window.hooks().new_window) {
    // Every new-window request of such a window goes to its policy, those a
    // page's script makes without a click too; WebKit would otherwise drop
    // them before anyone is asked. The policy bounds those itself.
    webkit_settings_set_javascript_can_open_windows_automatically(
        webkit_web_view_get_settings(view), TRUE);
  }
}

}  // namespace shell::gtk

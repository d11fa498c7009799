// Permission requests and queries of a window's pages. WebKit names neither
// the frame nor the origin of a request (only of a query), so a request is
// judged by the page of the view's top document; WebKit itself refuses
// notification requests from frames of another site. A question is asked in
// a modal dialog over the window, and a request whose page goes away before
// the answer (another page commits, the process ends, the window closes) is
// denied and its dialog closed. Requests the policy does not know (pointer
// lock, media keys, storage access) keep WebKit's default.
#include "shell/gtk/window/permissions.h"

#include <memory>
#include <optional>
#include <vector>

#include "shell/gtk/application/app_core.h"
#include "shell/gtk/hook_call.h"
#include "shell/gtk/web/web_data.h"

namespace shell::gtk {
namespace {

std::optional<Permission> kind_of(WebKitPermissionRequest* request) {
  if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) return Permission::notifications;
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    if (webkit_user_media_permission_is_for_display_device(media)) return Permission::screen;
    const bool audio = webkit_user_media_permission_is_for_audio_device(media);
    const bool video = webkit_user_media_permission_is_for_video_device(media);
    if (audio && video) return Permission::camera_and_microphone;
    if (video) return Permission::camera;
    if (audio) return Permission::microphone;
    return std::nullopt;
  }
  if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)) return Permission::location;
  if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)) return Permission::clipboard;
  if (WEBKIT_IS_DEVICE_INFO_PERMISSION_REQUEST(request)) return Permission::device_list;
  return std::nullopt;
}

// A question on screen for one request: it ends with the person's answer,
// or denied when the page goes away first. It owns itself until then.
class Question {
 public:
  static void ask(GtkWindowHandle& window, WebKitPermissionRequest* request,
                  PermissionDecision decision) {
    auto* question = new Question(window, request);
    WebKitWebView* view = window.view();
    question->signals_ = {
        g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), question),
        g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_gone), question),
        g_signal_connect(view, "close", G_CALLBACK(on_gone), question),
        g_signal_connect(view, "destroy", G_CALLBACK(on_gone), question),
    };
    question->close_ = window.app().ask_permission(
        window.gtk_window(), decision.question,
        [question, answered = std::move(decision.answered)](bool allowed) {
          call_hook([&] {
            if (answered) answered(allowed);
          });
          question->finish(allowed);
        });
  }

 private:
  Question(GtkWindowHandle& window, WebKitPermissionRequest* request)
      : view_(GObjectPtr<WebKitWebView>::retain(window.view())),
        request_(GObjectPtr<WebKitPermissionRequest>::retain(request)) {}

  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    if (event == WEBKIT_LOAD_COMMITTED) static_cast<Question*>(data)->went_away();
  }
  static void on_gone(WebKitWebView*, gpointer data) { static_cast<Question*>(data)->went_away(); }

  void went_away() {
    // Closing the dialog unanswered says nothing back: finish here.
    auto close = std::move(close_);
    if (close) close();
    finish(false);
  }

  void finish(bool allowed) {
    for (gulong signal : signals_) g_signal_handler_disconnect(view_.get(), signal);
    if (allowed)
      webkit_permission_request_allow(request_.get());
    else
      webkit_permission_request_deny(request_.get());
    delete this;
  }

  GObjectPtr<WebKitWebView> view_;
  GObjectPtr<WebKitPermissionRequest> request_;
  std::vector<gulong> signals_;
  std::function<void()> close_;
};

gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer data) {
  auto& window = *static_cast<GtkWindowHandle*>(data);
  auto kind = kind_of(request);
  if (!kind) return FALSE;
  PermissionDecision decision = decide_permission(window, *kind);
  switch (decision.answer) {
    case PermissionDecision::Answer::allow:
      webkit_permission_request_allow(request);
      break;
    case PermissionDecision::Answer::deny:
      webkit_permission_request_deny(request);
      break;
    case PermissionDecision::Answer::ask:
      Question::ask(window, request, std::move(decision));
      break;
  }
  return TRUE;
}

// navigator.permissions.query: only notifications are answered here, from
// the query's own origin; WebKit answers the rest, and itself reports a
// denial as "prompt" to a page that never asked.
gboolean on_query_permission_state(WebKitWebView*, WebKitPermissionStateQuery* query,
                                   gpointer data) {
  auto& window = *static_cast<GtkWindowHandle*>(data);
  if (g_strcmp0(webkit_permission_state_query_get_name(query), "notifications") != 0) return FALSE;
  const auto& decide = window.app().permissions().decide;
  WebKitSecurityOrigin* origin = webkit_permission_state_query_get_security_origin(query);
  char* text = origin ? webkit_security_origin_to_string(origin) : nullptr;
  auto page = url::parse(text ? text : "");
  g_free(text);
  bool allowed = false;
  if (page && decide) {
    allowed = call_hook(false, [&] {
      return decide(window, {Permission::notifications, *page}).answer ==
             PermissionDecision::Answer::allow;
    });
  }
  webkit_permission_state_query_finish(
      query, allowed ? WEBKIT_PERMISSION_STATE_GRANTED : WEBKIT_PERMISSION_STATE_DENIED);
  return TRUE;
}

void on_initialize_notification_permissions(WebKitWebContext* context, gpointer data) {
  auto& app = *static_cast<AppCore*>(data);
  const auto& list = app.permissions().notification_origins;
  std::vector<std::string> origins;
  if (list) call_hook([&] { origins = list(); });

  GList* allowed = nullptr;
  for (const auto& origin : origins)
    allowed = g_list_prepend(allowed, webkit_security_origin_new_for_uri(origin.c_str()));
  webkit_web_context_initialize_notification_permissions(context, allowed, nullptr);
  g_list_free_full(allowed, reinterpret_cast<GDestroyNotify>(webkit_security_origin_unref));

  auto& given = app.notification_origins_given();
  const std::set<std::string> now(origins.begin(), origins.end());
  given.in_some.insert(now.begin(), now.end());
  if (!given.any) {
    given.in_every = now;
  } else {
    std::erase_if(given.in_every, [&now](const std::string& origin) { return !now.count(origin); });
  }
  given.any = true;
}

// A web process knows which origins may notify from its start, and learns
// of a change only through a request that the app answers. So a page whose
// permission changed since some process started has the shell's isolated
// script world ask for it as the page commits; the answer is the policy's,
// and the process keeps it for every later page of that origin.
constexpr const char* ASK_FOR_NOTIFICATIONS =
    "if (window.isSecureContext) Notification.requestPermission();";

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto& window = *static_cast<GtkWindowHandle*>(data);
  if (event != WEBKIT_LOAD_COMMITTED) return;
  const char* uri = webkit_web_view_get_uri(view);
  if (!uri || notification_permission_settled(window, uri)) return;
  webkit_web_view_evaluate_javascript(view, ASK_FOR_NOTIFICATIONS, -1, BRIDGE_WORLD, nullptr,
                                      nullptr, nullptr, nullptr);
}

}  // namespace

PermissionDecision decide_permission(GtkWindowHandle& window, Permission kind) {
  const auto& decide = window.app().permissions().decide;
  const char* uri = webkit_web_view_get_uri(window.view());
  auto page = url::parse(uri ? uri : "");
  if (!decide || !page) return {};
  return call_hook(PermissionDecision{}, [&] { return decide(window, {kind, *page}); });
}

void tell_web_processes_who_may_notify(AppCore& app) {
  g_signal_connect(app.web_data().context.get(), "initialize-notification-permissions",
                   G_CALLBACK(on_initialize_notification_permissions), &app);
}

bool notification_permission_settled(GtkWindowHandle& window, const std::string& address) {
  const auto& decide = window.app().permissions().decide;
  auto target = url::parse(address);
  if (!decide || !target || target->origin().opaque) return true;
  const bool allowed = call_hook(false, [&] {
    return decide(window, {Permission::notifications, *target}).answer ==
           PermissionDecision::Answer::allow;
  });
  const auto& given = window.app().notification_origins_given();
  const std::string origin = target->origin().serialize();
  return allowed ? given.in_every.count(origin) > 0 : given.in_some.count(origin) == 0;
}

void connect_permission_signals(GtkWindowHandle& window) {
  WebKitWebView* view = window.view();
  g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), &window);
  g_signal_connect(view, "query-permission-state", G_CALLBACK(on_query_permission_state),
                   &window);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &window);
  connect_notifications(window);
}

}  // namespace shell::gtk

// A page's notifications, delivered as the app's own on the desktop. WebKit
// keeps each one until the page closes it, replaces it by another with the
// same tag, or goes away; each of these says "closed", and the desktop's
// notification is withdrawn then. A click on the desktop brings the window
// that showed it forward and hands the click to the page, whose onclick
// runs; a notification the desktop closed by itself is closed for the page.
// The policy decides by the page of the view's top document: WebKit does not
// say which document sent it, and a document of another origin cannot have
// been granted the permission unless that origin is known too.
#include <memory>

#include "shell/gtk/application/app_core.h"
#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/window/permissions.h"

namespace shell::gtk {
namespace {

// What a WebKit notification keeps of its desktop notification.
struct Delivered {
  AppCore& app;
  AppCore::NotificationId id;
};

void on_closed(WebKitNotification*, gpointer data) {
  auto& delivered = *static_cast<Delivered*>(data);
  delivered.app.withdraw_notification(delivered.id);
}

void bring_forward(const std::weak_ptr<GtkWindowHandle>& weak, const std::string& token) {
  auto window = weak.lock();
  if (!window || !window->open()) return;
  GtkWindow* gtk_window = window->gtk_window();
  if (!token.empty()) gtk_window_set_startup_id(gtk_window, token.c_str());
  gtk_window_unminimize(gtk_window);
  gtk_window_present(gtk_window);
}

gboolean on_show_notification(WebKitWebView* view, WebKitNotification* notification,
                              gpointer data) {
  auto& window = *static_cast<GtkWindowHandle*>(data);
  if (decide_permission(window, Permission::notifications).answer !=
      PermissionDecision::Answer::allow) {
    // Handled: WebKit would otherwise deliver it by itself.
    webkit_notification_close(notification);
    return TRUE;
  }
  const char* uri = webkit_web_view_get_uri(view);
  auto page = url::parse(uri ? uri : "");
  const char* tag = webkit_notification_get_tag(notification);

  DesktopNotification message;
  const char* title = webkit_notification_get_title(notification);
  const char* body = webkit_notification_get_body(notification);
  message.title = title ? title : "";
  message.body = body ? body : "";
  message.sender = page ? page->host_with_port() : "";
  if (tag && *tag && page) message.key = page->origin().serialize() + "\n" + tag;
  auto kept = GObjectPtr<WebKitNotification>::retain(notification);
  message.clicked = [weak = window.weak_from_this(), kept](const std::string& token) {
    bring_forward(weak, token);
    webkit_notification_clicked(kept.get());
  };
  message.dismissed = [kept] { webkit_notification_close(kept.get()); };

  auto* delivered = new Delivered{window.app(), window.app().send_notification(std::move(message))};
  g_signal_connect_data(notification, "closed", G_CALLBACK(on_closed), delivered,
                        [](gpointer data, GClosure*) { delete static_cast<Delivered*>(data); },
                        GConnectFlags(0));
  return TRUE;
}

}  // namespace

void connect_notifications(GtkWindowHandle& window) {
  g_signal_connect(window.view(), "show-notification", G_CALLBACK(on_show_notification), &window);
}

}  // namespace shell::gtk

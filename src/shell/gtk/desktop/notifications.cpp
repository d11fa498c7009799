// The desktop's notification service, spoken to directly over D-Bus
// (org.freedesktop.Notifications) on the application's own session bus
// connection: Notify with the app's name and icon and the sender as KDE's
// origin hint, CloseNotification to withdraw, and the service's signals
// ActivationToken, ActionInvoked (the click on the "default" action) and
// NotificationClosed coming back to this very process. A notification that
// replaces another (same key) reuses its desktop id, so that the desktop
// updates it in place; the earlier one's withdrawal, which WebKit reports
// just before, waits for the idle loop so that the replacement can take it
// over. A replacement that comes before the desktop has answered the
// earlier Notify waits for that answer and takes the id over then.
#include <gio/gio.h>

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "shell/gtk/application/app_core.h"

namespace shell::gtk {

namespace {

constexpr const char* SERVICE = "org.freedesktop.Notifications";
constexpr const char* PATH = "/org/freedesktop/Notifications";
constexpr const char* INTERFACE = "org.freedesktop.Notifications";
// NotificationClosed's reason when CloseNotification closed it.
constexpr guint32 CLOSED_BY_CALL = 3;

}  // namespace

struct DesktopNotifications {
  struct Entry {
    DesktopNotification notification;
    guint32 desktop_id = 0;  // 0 until Notify has answered
    bool withdrawn = false;  // withdrawn before Notify answered
    guint pending_close = 0; // the idle source of a withdrawal under way
    // The replacement that came while Notify had not answered: it is sent,
    // with this one's desktop id, once Notify has.
    std::optional<AppCore::NotificationId> successor;
  };

  AppCore& app;
  GDBusConnection* connection = nullptr;  // the application's, never released
  AppCore::NotificationId next_id = 1;
  std::map<AppCore::NotificationId, Entry> entries;
  std::map<guint32, AppCore::NotificationId> by_desktop_id;
  std::map<guint32, std::string> activation_tokens;

  explicit DesktopNotifications(AppCore& owner) : app(owner) {
    connection = g_application_get_dbus_connection(G_APPLICATION(app.application()));
    if (!connection) return;
    g_dbus_connection_signal_subscribe(connection, SERVICE, INTERFACE, nullptr, PATH, nullptr,
                                       G_DBUS_SIGNAL_FLAGS_NONE, on_signal, this, nullptr);
  }

  std::optional<AppCore::NotificationId> find(guint32 desktop_id) const {
    auto found = by_desktop_id.find(desktop_id);
    if (found == by_desktop_id.end()) return std::nullopt;
    return found->second;
  }

  void forget(AppCore::NotificationId id) {
    auto found = entries.find(id);
    if (found == entries.end()) return;
    if (found->second.pending_close) g_source_remove(found->second.pending_close);
    if (found->second.desktop_id) {
      by_desktop_id.erase(found->second.desktop_id);
      activation_tokens.erase(found->second.desktop_id);
    }
    entries.erase(found);
  }

  void close_on_desktop(guint32 desktop_id) {
    g_dbus_connection_call(connection, SERVICE, PATH, INTERFACE, "CloseNotification",
                           g_variant_new("(u)", desktop_id), nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
                           nullptr, nullptr, nullptr);
  }

  static void on_signal(GDBusConnection*, const char*, const char*, const char*,
                        const char* signal, GVariant* parameters, gpointer data) {
    auto& self = *static_cast<DesktopNotifications*>(data);
    if (g_strcmp0(signal, "ActivationToken") == 0 &&
        g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
      guint32 desktop_id = 0;
      const char* token = nullptr;
      g_variant_get(parameters, "(u&s)", &desktop_id, &token);
      if (self.find(desktop_id)) self.activation_tokens[desktop_id] = token;
    } else if (g_strcmp0(signal, "ActionInvoked") == 0 &&
               g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
      guint32 desktop_id = 0;
      const char* action = nullptr;
      g_variant_get(parameters, "(u&s)", &desktop_id, &action);
      auto id = self.find(desktop_id);
      if (!id || g_strcmp0(action, "default") != 0) return;
      auto token = self.activation_tokens[desktop_id];
      // A copy: the callback may withdraw the notification and so erase it.
      auto clicked = self.entries[*id].notification.clicked;
      if (clicked) clicked(token);
    } else if (g_strcmp0(signal, "NotificationClosed") == 0 &&
               g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
      guint32 desktop_id = 0;
      guint32 reason = 0;
      g_variant_get(parameters, "(uu)", &desktop_id, &reason);
      auto id = self.find(desktop_id);
      if (!id) return;
      auto dismissed = std::move(self.entries[*id].notification.dismissed);
      self.forget(*id);
      if (reason != CLOSED_BY_CALL && dismissed) dismissed();
    }
  }

  struct NotifyCall {
    DesktopNotifications& self;
    AppCore::NotificationId id;
  };

  static void on_notified(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<NotifyCall> call(static_cast<NotifyCall*>(data));
    auto& self = call->self;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
    auto found = self.entries.find(call->id);
    guint32 desktop_id = 0;
    if (reply) {
      g_variant_get(reply, "(u)", &desktop_id);
      g_variant_unref(reply);
    }
    if (found == self.entries.end()) return;
    if (!found->second.withdrawn) {
      if (reply) {
        found->second.desktop_id = desktop_id;
        self.by_desktop_id[desktop_id] = call->id;
      } else {
        // No service: the notification is gone for good.
        self.forget(call->id);
      }
      return;
    }
    // Withdrawn meanwhile: the latest replacement that still stands takes
    // the desktop id over, else the desktop's notification is closed.
    auto next = found->second.successor;
    self.forget(call->id);
    while (next) {
      auto& successor = self.entries.at(*next);
      if (!successor.withdrawn) {
        self.notify(*next, desktop_id);
        return;
      }
      auto after = successor.successor;
      self.forget(*next);
      next = after;
    }
    if (desktop_id) self.close_on_desktop(desktop_id);
  }

  // The earlier notification with the key that was withdrawn before Notify
  // answered and has no replacement yet.
  std::optional<AppCore::NotificationId> unanswered(const std::string& key) {
    if (key.empty()) return std::nullopt;
    for (auto& [id, entry] : entries) {
      if (entry.notification.key == key && entry.withdrawn && !entry.desktop_id && !entry.successor)
        return id;
    }
    return std::nullopt;
  }

  // The earlier notification with the key whose withdrawal still waits: the
  // new one takes its desktop id over.
  guint32 take_over(const std::string& key) {
    if (key.empty()) return 0;
    for (auto& [id, entry] : entries) {
      if (entry.notification.key != key || !entry.pending_close || !entry.desktop_id) continue;
      const guint32 desktop_id = entry.desktop_id;
      forget(id);
      return desktop_id;
    }
    return 0;
  }

  AppCore::NotificationId send(DesktopNotification notification) {
    const AppCore::NotificationId id = next_id++;
    if (!connection) return id;
    auto earlier = unanswered(notification.key);
    const guint32 replaces = earlier ? 0 : take_over(notification.key);
    entries[id].notification = std::move(notification);
    if (earlier)
      entries.at(*earlier).successor = id;
    else
      notify(id, replaces);
    return id;
  }

  // Sends the entry's Notify, in place of the desktop's notification
  // `replaces` unless that is 0.
  void notify(AppCore::NotificationId id, guint32 replaces) {
    Entry& entry = entries.at(id);
    const DesktopNotification& notification = entry.notification;
    const auto& settings = app.config().settings;

    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    g_variant_builder_add(&actions, "s", "default");
    g_variant_builder_add(&actions, "s", "Öffnen");
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&hints, "{sv}", "desktop-entry",
                          g_variant_new_string(settings.identifier.c_str()));
    if (!notification.sender.empty())
      g_variant_builder_add(&hints, "{sv}", "x-kde-origin-name",
                            g_variant_new_string(notification.sender.c_str()));
    GVariant* parameters = g_variant_new(
        "(susssasa{sv}i)", settings.product_name.c_str(), replaces, settings.identifier.c_str(),
        notification.title.c_str(), notification.body.c_str(), &actions, &hints, -1);

    if (replaces) {
      entry.desktop_id = replaces;
      by_desktop_id[replaces] = id;
    }
    g_dbus_connection_call(connection, SERVICE, PATH, INTERFACE, "Notify", parameters,
                           G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, on_notified,
                           new NotifyCall{*this, id});
  }

  struct PendingClose {
    DesktopNotifications& self;
    AppCore::NotificationId id;
  };

  static gboolean close_now(gpointer data) {
    auto& pending = *static_cast<PendingClose*>(data);
    auto& self = pending.self;
    auto found = self.entries.find(pending.id);
    if (found != self.entries.end()) {
      found->second.pending_close = 0;  // this source ends here
      self.close_on_desktop(found->second.desktop_id);
      self.forget(pending.id);
    }
    return G_SOURCE_REMOVE;
  }

  void withdraw(AppCore::NotificationId id) {
    auto found = entries.find(id);
    if (found == entries.end() || found->second.pending_close || found->second.withdrawn) return;
    Entry& entry = found->second;
    if (!entry.desktop_id) {
      // Notify has not answered yet: closed once it does.
      entry.withdrawn = true;
      return;
    }
    entry.pending_close = g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE, close_now, new PendingClose{*this, id},
        [](gpointer data) { delete static_cast<PendingClose*>(data); });
  }
};

AppCore::NotificationId AppCore::send_notification(DesktopNotification notification) {
  if (!notifications_) notifications_ = std::make_shared<DesktopNotifications>(*this);
  return notifications_->send(std::move(notification));
}

void AppCore::withdraw_notification(NotificationId id) {
  if (notifications_) notifications_->withdraw(id);
}

}  // namespace shell::gtk

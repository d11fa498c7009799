// Following the desktop's colour-scheme preference through the settings
// portal. The portal is asked asynchronously: start-up never waits for it,
// and one that has to be started first answers when it can. Its answer and
// every later change set GtkSettings:gtk-application-prefer-dark-theme;
// WebKit watches that setting and switches the pages' scheme without a
// reload, and GTK restyles its widgets.
#include "shell/gtk/desktop/color_scheme.h"

#include <gtk/gtk.h>

#include <cstring>

#include "shell/gtk/gobject_ptr.h"

namespace shell::gtk {
namespace {

constexpr const char* PORTAL = "org.freedesktop.portal.Desktop";
constexpr const char* PORTAL_PATH = "/org/freedesktop/portal/desktop";
constexpr const char* SETTINGS = "org.freedesktop.portal.Settings";
constexpr const char* APPEARANCE = "org.freedesktop.appearance";
constexpr const char* COLOR_SCHEME = "color-scheme";
constexpr const char* PREFER_DARK_SETTING = "gtk-application-prefer-dark-theme";

// What the follower keeps: its reference to the session bus, and GTK's own
// dark preference (from its settings file, or off) from before the portal
// was asked, which stands whenever the desktop states no preference.
struct Follower {
  GObjectPtr<GDBusConnection> bus;
  bool own_dark = false;
};

void apply(const Follower& follower, GVariant* value) {
  const bool dark = dark_preference(value).value_or(follower.own_dark);
  GtkSettings* settings = gtk_settings_get_default();
  gboolean current = FALSE;
  g_object_get(settings, PREFER_DARK_SETTING, &current, nullptr);
  if (static_cast<bool>(current) != dark)
    g_object_set(settings, PREFER_DARK_SETTING, dark, nullptr);
}

void on_setting_changed(GDBusConnection*, const char*, const char*, const char*, const char*,
                        GVariant* parameters, gpointer data) {
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) return;
  const char* name_space = nullptr;
  const char* key = nullptr;
  GVariant* value = nullptr;
  g_variant_get(parameters, "(&s&sv)", &name_space, &key, &value);
  if (std::strcmp(name_space, APPEARANCE) == 0 && std::strcmp(key, COLOR_SCHEME) == 0)
    apply(*static_cast<Follower*>(data), value);
  g_variant_unref(value);
}

void on_read(GObject* bus, GAsyncResult* result, gpointer data) {
  // No portal, or one without the key: the app keeps GTK's own setting.
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, nullptr);
  if (!reply) return;
  GVariant* value = nullptr;
  g_variant_get(reply, "(v)", &value);
  apply(*static_cast<Follower*>(data), value);
  g_variant_unref(value);
  g_variant_unref(reply);
}

void on_bus(GObject*, GAsyncResult* result, gpointer) {
  auto bus = GObjectPtr<GDBusConnection>::adopt(g_bus_get_finish(result, nullptr));
  if (!bus) return;
  auto* follower = new Follower{bus};
  gboolean own_dark = FALSE;
  g_object_get(gtk_settings_get_default(), PREFER_DARK_SETTING, &own_dark, nullptr);
  follower->own_dark = own_dark;
  // Subscribed before the first read, so that no change falls between the
  // two; the bus delivers the portal's reply and signals in their order. The
  // subscription owns the follower and, like the session bus, lasts until
  // the process ends.
  g_dbus_connection_signal_subscribe(bus.get(), PORTAL, SETTINGS, "SettingChanged", PORTAL_PATH,
                                     APPEARANCE, G_DBUS_SIGNAL_FLAGS_NONE, on_setting_changed,
                                     follower,
                                     [](gpointer data) { delete static_cast<Follower*>(data); });
  g_dbus_connection_call(bus.get(), PORTAL, PORTAL_PATH, SETTINGS, "Read",
                         g_variant_new("(ss)", APPEARANCE, COLOR_SCHEME), G_VARIANT_TYPE("(v)"),
                         G_DBUS_CALL_FLAGS_NONE, -1, nullptr, on_read, follower);
}

}  // namespace

void follow_desktop_color_scheme() { g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_bus, nullptr); }

}  // namespace shell::gtk

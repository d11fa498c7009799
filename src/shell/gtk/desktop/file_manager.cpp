// "Show in folder": the desktop's file manager opens the file's folder with
// the file selected, through the FileManager1 interface that file managers
// offer on the session bus (and start on demand). Without one, the folder
// itself goes to the system's default handler.
#include <gio/gio.h>

#include <memory>
#include <string>

#include "shell/gtk/application/app_core.h"

namespace shell::gtk {
namespace {

constexpr const char* FILE_MANAGER = "org.freedesktop.FileManager1";
constexpr const char* FILE_MANAGER_PATH = "/org/freedesktop/FileManager1";

std::string uri_of(const std::filesystem::path& path) {
  auto file = GObjectPtr<GFile>::adopt(g_file_new_for_path(path.c_str()));
  GCharPtr uri(g_file_get_uri(file.get()));
  return uri.get();
}

// The folder's address, owned by the call until it has been answered.
void on_shown(GObject* bus, GAsyncResult* result, gpointer data) {
  std::unique_ptr<std::string> folder(static_cast<std::string*>(data));
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, nullptr);
  if (reply) {
    g_variant_unref(reply);
    return;
  }
  g_app_info_launch_default_for_uri(folder->c_str(), nullptr, nullptr);
}

}  // namespace

void AppCore::show_in_folder(const std::filesystem::path& file) {
  auto folder = std::make_unique<std::string>(uri_of(file.parent_path()));
  auto bus =
      GObjectPtr<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  if (!bus) {
    g_app_info_launch_default_for_uri(folder->c_str(), nullptr, nullptr);
    return;
  }
  const std::string item = uri_of(file);
  const char* items[] = {item.c_str(), nullptr};
  g_dbus_connection_call(bus.get(), FILE_MANAGER, FILE_MANAGER_PATH, FILE_MANAGER, "ShowItems",
                         g_variant_new("(^ass)", items, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
                         nullptr, on_shown, folder.release());
}

}  // namespace shell::gtk

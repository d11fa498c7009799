// Window icons from raw pixels.
#include "shell/gtk/window/icon.h"

namespace shell::gtk {
namespace {

void free_texture(gpointer data, GClosure*) { g_object_unref(data); }

// Runs after GTK's own realize, which sets the icon list from the icon name
// (none here) and would otherwise replace ours.
void on_realize(GtkWidget* widget, gpointer data) {
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(widget));
  if (!surface || !GDK_IS_TOPLEVEL(surface)) return;
  GList icons{data, nullptr, nullptr};
  gdk_toplevel_set_icon_list(GDK_TOPLEVEL(surface), &icons);
}

}  // namespace

GObjectPtr<GdkTexture> icon_texture(const config::Icon& icon) {
  const std::size_t stride = static_cast<std::size_t>(icon.width) * 4;
  if (icon.width == 0 || icon.height == 0 || icon.rgba.size() != stride * icon.height) return {};
  GBytesPtr bytes(g_bytes_new_static(icon.rgba.data(), icon.rgba.size()));
  return GObjectPtr<GdkTexture>::adopt(
      gdk_memory_texture_new(static_cast<int>(icon.width), static_cast<int>(icon.height),
                             GDK_MEMORY_R8G8B8A8, bytes.get(), stride));
}

void set_window_icon(GtkWindow* window, const config::Icon& icon) {
  auto texture = icon_texture(icon);
  if (!texture) return;
  // The handler owns one reference to the texture until it is disconnected.
  g_signal_connect_data(window, "realize", G_CALLBACK(on_realize), g_object_ref(texture.get()),
                        free_texture, G_CONNECT_AFTER);
}

}  // namespace shell::gtk

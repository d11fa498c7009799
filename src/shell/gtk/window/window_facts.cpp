// Reading a window's state from GTK. Before the window has a size of its
// own, its default size stands in.
#include "shell/gtk/window/window_facts.h"

#include "shell/gtk/window/window.h"

namespace shell::gtk {

// Before a GTK window is attached, or after it was detached, only the label is filled in and every
// other field keeps its default.
WindowFacts window_facts(GtkWindowHandle& handle) {
  WindowFacts facts;
  facts.label = handle.label();
  GtkWindow* window = handle.gtk_window();
  if (!window) return facts;
  const char* title = gtk_window_get_title(window);
  facts.title = title ? title : "";

  int width = gtk_widget_get_width(GTK_WIDGET(window));
  int height = gtk_widget_get_height(GTK_WIDGET(window));
  // A window not yet laid out reads 0 by 0, so its default size is reported instead; for example,
  // a window with a default size of 800 by 600 reads 800 by 600 until GTK first sizes it. A size
  // of 0 in only one direction is kept as it is.
  if (width == 0 && height == 0) gtk_window_get_default_size(window, &width, &height);
  facts.outer = Size{static_cast<double>(width), static_cast<double>(height)};
  facts.inner = Size{static_cast<double>(gtk_widget_get_width(GTK_WIDGET(handle.view()))),
                     static_cast<double>(gtk_widget_get_height(GTK_WIDGET(handle.view())))};
  facts.scale = gtk_widget_get_scale_factor(GTK_WIDGET(window));

  facts.visible = gtk_widget_get_visible(GTK_WIDGET(window));
  facts.focused = gtk_window_is_active(window);
  facts.maximized = gtk_window_is_maximized(window);
  facts.fullscreen = gtk_window_is_fullscreen(window);
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
  // There is no surface before the window is realized, so minimized then stays false.
  if (surface && GDK_IS_TOPLEVEL(surface))
    facts.minimized = gdk_toplevel_get_state(GDK_TOPLEVEL(surface)) & GDK_TOPLEVEL_STATE_MINIMIZED;
  return facts;
}

}  // namespace shell::gtk

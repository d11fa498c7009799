// The window icon: the configuration's raw RGBA pixels as a texture, handed
// to the window's surface once it exists.
#pragma once

#include <gtk/gtk.h>

#include "config/config.h"
#include "shell/gtk/gobject_ptr.h"

namespace shell::gtk {

// A texture over the icon's pixels (which stay constant data of the
// executable); empty when the icon's size and pixels do not agree.
GObjectPtr<GdkTexture> icon_texture(const config::Icon& icon);

// Sets the icon on the window's surface when the window is realized.
void set_window_icon(GtkWindow* window, const config::Icon& icon);

}  // namespace shell::gtk

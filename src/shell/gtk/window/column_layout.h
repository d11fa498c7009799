// A layout for one child that is at most a given width, centred, with a
// margin at either side: the start page's column in native widgets (GTK 4.8
// has no widget that clamps a width). Height follows the width the child
// gets, so wrapping text grows downwards.
#pragma once

#include <gtk/gtk.h>

namespace shell::gtk {

// A new layout manager for a widget with one child, owned by the caller
// until set on the widget.
GtkLayoutManager* column_layout_new(int max_width, int side);

}  // namespace shell::gtk

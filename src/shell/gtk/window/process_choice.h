// Which web process a navigation of a window's view runs in.
#pragma once

#include "shell/gtk/window/window.h"

namespace shell::gtk {

// Lets the start page hand its own web process to the page it opens: a
// navigation away from a page of the local origin stays in that page's
// process, while every other navigation keeps WebKit's process swap between
// sites. Connect it before the window's other policy handlers, so that the
// choice is made before the navigation is decided.
void connect_process_choice(GtkWindowHandle& window);

}  // namespace shell::gtk

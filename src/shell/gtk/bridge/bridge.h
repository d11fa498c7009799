// The native side of the command bridge: each message of a window's bridge
// script passes the permission gate and goes to a core module or the app's
// command handler; the answer travels back through the message's reply.
#pragma once

#include "shell/gtk/window/window.h"

namespace shell::gtk {

void connect_bridge(GtkWindowHandle& window);

}  // namespace shell::gtk

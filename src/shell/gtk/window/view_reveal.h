// When a window's view is first drawn.
#pragma once

#include "shell/gtk/window/window.h"

namespace shell::gtk {

// Keeps the view of a window that opens on the start page out of sight until
// the page is worth seeing: at once when a page of another origin starts
// loading in it (the installation the start page opens), or shortly after a
// load has finished without that (the start page stays), failed, or lost its
// web process. Call it before the window is presented.
void reveal_when_settled(GtkWindowHandle& window);

// Shows a view that is still kept out of sight at once (the app's error
// page is about to stand in its place); nothing for any other view.
void reveal_now(WebKitWebView* view);

}  // namespace shell::gtk

// The app's error page: native widgets over a window's view, in the place of
// the page at the failed address. Nothing a page does reaches them: their
// buttons report to the window's error-page hook only when a person presses
// them. Drawn in the colours of the start page, light or dark as the pages
// are, and readable from 400 pixels of width on (narrower text wraps,
// taller content scrolls).
#pragma once

#include <gtk/gtk.h>

#include "shell/shell.h"

namespace shell::gtk {

class GtkWindowHandle;

// Shows the page (building the widgets the first time; replacing what an
// earlier one said) and gives its first button the keyboard focus. When the
// view shows another address than the failed one (a load that failed before
// it replaced the page), a blank page is loaded at the failed address
// beneath, so that the view's address, history entry and process are the
// failed page's. Main thread.
void show_error_page(GtkWindowHandle& window, const ErrorPage& page);

// Takes the page away; the view gets its keys again. Main thread.
void hide_error_page(GtkWindowHandle& window);

bool error_page_shown(const GtkWindowHandle& window);

}  // namespace shell::gtk

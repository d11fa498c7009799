// The control channel's operations on the widgets on screen:
//   {"op":"dialogs"}   the visible toplevels that are not the app's webview
//       windows (message and About dialogs): title, type, kind, texts,
//       button labels, the label of the window they belong to, modality
//   {"op":"dialog-button","index":0,"button":"OK"}   clicks that button of
//       the dialog at that index of the "dialogs" list
//   {"op":"locate","text":"Ansicht"}   every mapped label with that text:
//       the X window id and the label's box in that window's coordinates
//   {"op":"error-page","window":"main"}   what the window's error page
//       shows (error_page below)
// Main thread.
#pragma once

#include <functional>
#include <string>

#include "shell/shell.h"

namespace shell::gtk {
class AppCore;
class GtkWindowHandle;
}

namespace shell::gtk::control {

// Answers the request and returns true when the operation is one of these.
bool run_widget_op(AppCore& app, const std::string& op, const Json& request,
                   const std::function<void(Json)>& reply);

// What the window's error page shows: {shown, dark, title, place,
// paragraphs, details (labels and values in turn), buttons, focused (the
// button with the keyboard focus), address (the view's, beneath the page)}.
Json error_page(GtkWindowHandle& window);

}  // namespace shell::gtk::control

// The control channel's operations on the widgets on screen:
//   {"op":"dialogs"}   the visible toplevels that are not the app's webview
//       windows (message and About dialogs): title, type, kind, texts,
//       button labels, the label of the window they belong to, modality
//   {"op":"dialog-button","index":0,"button":"OK"}   clicks that button of
//       the dialog at that index of the "dialogs" list
//   {"op":"locate","text":"Ansicht"}   every mapped label with that text:
//       the X window id and the label's box in that window's coordinates
// Main thread.
#pragma once

#include <functional>
#include <string>

#include "shell/shell.h"

namespace shell::gtk {
class AppCore;
}

namespace shell::gtk::control {

// Answers the request and returns true when the operation is one of these.
bool run_widget_op(AppCore& app, const std::string& op, const Json& request,
                   const std::function<void(Json)>& reply);

}  // namespace shell::gtk::control

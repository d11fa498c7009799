// The application menu: the German menu bar as a model for the shell, the
// menu-event hook and the commands that act on the window "main" (history,
// reload and zoom), with the zoom factor kept in the state object Zoom.
#pragma once

#include <functional>
#include <string>

#include "common/guarded.h"
#include "common/result.h"
#include "shell/shell.h"

namespace menu {

// The zoom factor last applied to the main window's webview. 0.0 means that
// no zoom command has been given yet and counts as 1.0; afterwards the value
// lies in [0.5, 2.0]. Memory only: every run starts at 0.0.
struct Zoom {
  common::Guarded<double> factor{0.0};
};

// The menu factory: the five submenus with their items, in order.
common::Result<shell::Menu> build(shell::App& app);

// Opens the start page with a route; the app passes app::show_start. Kept a
// parameter so that this library does not depend on the app library above it.
using ShowStart = std::function<void(shell::App&, const std::string& route)>;

// The menu-event hook: "switch" opens the start page with the route "switch",
// "update" starts an interactive update check as a background task, every
// other id goes to handle.
void on_event(shell::App& app, const shell::MenuEvent& event, const ShowStart& show_start);

// History, reload and zoom on the window "main"; any other id, or no such
// window, does nothing.
void handle(shell::App& app, const shell::MenuEvent& event);

}  // namespace menu

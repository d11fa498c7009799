// The application's actions behind the menu bar: custom items report their
// id to the menu listeners; standard items act on the active window and its
// view.
#pragma once

namespace shell::gtk {

class AppCore;

// Adds the menu's actions to the application; main thread, at start-up.
void add_menu_actions(AppCore& app);
// Sets the rendered menu as the menu bar, with its accelerators.
void install_menu(AppCore& app);

}  // namespace shell::gtk

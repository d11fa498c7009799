// The standard About item's dialog: the About information of the menu, the
// app's logo, over the active window.
#pragma once

namespace shell::gtk {

class AppCore;

// Shows the About dialog; main thread.
void show_about(AppCore& app);

}  // namespace shell::gtk

// The application's actions on the page of the focused window that the
// shell supplies itself: the find bar and printing.
#pragma once

namespace shell::gtk {

class AppCore;

// Adds the actions "find" and "print" to the application; main thread, at
// start-up.
void add_page_actions(AppCore& app);

}  // namespace shell::gtk

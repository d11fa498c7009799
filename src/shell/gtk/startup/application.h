// The GtkApplication's life: start-up (web data, downloads, menu bar), the
// launch's command line (launch links, then the app's setup step once the
// loop runs), later launches (single instance, app links) and the loop.
#pragma once

#include <string>
#include <vector>

namespace shell::gtk {

class AppCore;

// Runs the event loop until the app quits; answers the exit status (101
// when the setup step failed).
int run_application(AppCore& app);

// The process's own arguments, argv[0] first.
std::vector<std::string> process_arguments();

}  // namespace shell::gtk

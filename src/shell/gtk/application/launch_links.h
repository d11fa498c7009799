// Which arguments of a launch are app links: those whose scheme is one that
// the app-link service declares to the system. Free of GTK so it can be
// tested; the application hands it each launch's arguments.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "config/config.h"

namespace shell::gtk {

// The schemes of the app-link service's desktop settings ("deep-link",
// "desktop", "schemes"), in lower case; none where the settings name none.
std::vector<std::string> app_link_schemes(const config::Settings& settings);

// The arguments (the program's name already left out) that parse as
// absolute addresses of one of the schemes, in their order. Every other
// argument is left out, and `ignored` receives one line that names it.
std::vector<std::string> launch_links(const std::vector<std::string>& arguments,
                                      const std::vector<std::string>& schemes,
                                      const std::function<void(const std::string& line)>& ignored);

}  // namespace shell::gtk

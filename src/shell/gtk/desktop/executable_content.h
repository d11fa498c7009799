// Whether a file would run, install or launch software when handed to the
// desktop's default handler: programs, scripts, packages, desktop entries
// and other launchers, browser add-ons, and what a browser opens as a page
// whose scripts run (HTML, SVG, plain XML, web archives). Decided by GIO's
// content-type guess from the name and the first bytes, with the guessed
// type's parent types, and by the name's extension. GIO needs no display for
// this.
#pragma once

#include <filesystem>

namespace shell::gtk {

bool executable_content(const std::filesystem::path& file);

}  // namespace shell::gtk

// Whether a file's content could run when handed to the desktop's default
// handler: programs, desktop entries and scripts. Uses GIO's content-type
// guess, which needs no display.
#pragma once

#include <filesystem>

namespace shell::gtk {

bool executable_content(const std::filesystem::path& file);

}  // namespace shell::gtk

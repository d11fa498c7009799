// The window "main" as start-up builds it: the packaged start page, titled
// "Tolva", 1280 x 860 with a minimum of 400 x 600, with the navigation,
// page-load (with the page-script text), download (with the rows of its download
// bar) and new-window hooks.
#pragma once

#include "common/result.h"
#include "shell/shell.h"

namespace app {

// Builds the window "main" on the start page. The store of known
// installations is registered before, so the first page load finds it.
common::Result<void> open_main_window(shell::App& app);

}  // namespace app

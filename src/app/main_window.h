// The window "main" as start-up builds it: the packaged start page, titled
// "Tolva", 1280 x 860 with a minimum of 400 x 600, with the navigation,
// page-load (with the page-script text), download (with the rows of its download
// bar), new-window and title hooks.
#pragma once

#include <string>
#include <string_view>

#include "common/result.h"
#include "shell/shell.h"
#include "url/url.h"

namespace app {

// The title of the window "main" while it shows the page: "<page title> –
// Tolva" (an en dash between spaces) for a page with a title of its own,
// "Tolva" for the start page and for pages without one.
std::string main_window_title(const url::Url& page, std::string_view page_title);

// Builds the window "main" on the start page. The store of known
// installations is registered before, so the first page load finds it.
common::Result<void> open_main_window(shell::App& app);

}  // namespace app

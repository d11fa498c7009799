// App links and the start page: turning a tolva: address into a route, and
// bringing the window "main" to the front on the start page with that route.
#pragma once

#include <optional>
#include <string>

#include "shell/shell.h"
#include "url/url.h"

namespace app {

// "pair?" and the raw query for the host "pair", "switch" for anything else;
// then show_start.
void route(shell::App& app, const url::Url& link);

// Leaves the route waiting in PendingLink, un-minimises and focuses the
// window "main" and navigates it (from a background task) to the start page
// with the route as fragment.
void show_start(shell::App& app, const std::string& route);

// Leaves the route waiting in PendingLink and has the window navigate to the
// start page with the route as fragment, or to the plain start page for no
// route; the window is neither un-minimised nor focused.
void load_start_page(shell::App& app, shell::Window& window,
                     const std::optional<std::string>& route);

// The app-link listener: a JSON array of absolute addresses; routes the first.
void on_app_links(shell::App& app, const std::string& payload);

// A second launch of the app: un-minimise and focus the window "main", or,
// when it was closed, open a new one as start-up does. Runs on a worker.
void on_second_launch(shell::App& app);

}  // namespace app

// App links become routes for the start page; the start page is brought to
// the front with the route waiting in PendingLink and set as its fragment.
#include "app/routes.h"

#include <cstdio>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "app/main_window.h"
#include "app/state.h"
#include "config/config.h"
#include "menu/menu.h"

namespace app {

void route(shell::App& app, const url::Url& link) {
  // The host of a tolva: address is kept as written, so "PAIR" or "p%61ir"
  // are not the pairing host.
  const auto& host = link.host();
  if (host && host->serialized == "pair") {
    show_start(app, "pair?" + link.query().value_or(""));
  } else {
    show_start(app, "switch");
  }
}

namespace {

void leave_waiting(shell::App& app, const std::string& route) {
  if (auto* pending = app.state<PendingLink>()) {
    auto route_lock = pending->route.lock();
    // A poisoned lock keeps what it holds; the route can then still arrive
    // through the fragment.
    if (!route_lock.poisoned()) *route_lock = route;
  }
  if (auto* shown = app.state<StartRoute>()) *shown->route.lock() = route;  // poisoned or not
}

url::Url start_page_with(const std::optional<std::string>& route) {
  auto start_page = url::parse(config::START_PAGE);
  if (!start_page) {
    std::fputs("static URL\n", stderr);
    std::exit(101);
  }
  if (route) start_page->set_fragment(*route);
  return std::move(*start_page);
}

}  // namespace

void show_start(shell::App& app, const std::string& route) {
  leave_waiting(app, route);

  auto window = app.window("main");
  if (!window) return;
  url::Url start_page = start_page_with(route);

  window->unminimize();
  window->set_focus();
  // The navigation happens after the caller (a navigation decision, a menu
  // event, the setup step) has returned.
  app.spawn([window, target = std::move(start_page)] { window->navigate(target); });
}

void load_start_page(shell::App& app, shell::Window& window,
                     const std::optional<std::string>& route) {
  if (route) leave_waiting(app, *route);
  window.navigate(start_page_with(route));
}

void on_app_links(shell::App& app, const std::string& payload) {
  auto links = nlohmann::json::parse(payload, nullptr, /*allow_exceptions=*/false);
  if (!links.is_array()) return;
  std::optional<url::Url> first;
  for (const auto& link : links) {
    if (!link.is_string()) return;
    auto address = url::parse(link.get<std::string>());
    // One element that is not an absolute address spoils the whole delivery.
    if (!address) return;
    if (!first) first = std::move(address);
  }
  if (first) route(app, *first);
}

void on_second_launch(shell::App& app) {
  auto window = app.window("main");
  if (!window) {
    // The person closed "main" while another window kept the app running:
    // without a new one the app could not be brought back. It starts at the
    // zoom of a new view, and a route that this launch or an earlier one
    // left waiting reaches its start page.
    if (auto* zoom = app.state<menu::Zoom>()) *zoom->factor.lock() = 0.0;  // poisoned or not
    (void)open_main_window(app);
    return;
  }
  window->unminimize();
  window->set_focus();
}

}  // namespace app

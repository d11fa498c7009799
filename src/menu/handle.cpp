// The menu-event hook and the commands on the window "main": history, reload
// and the zoom step.
#include <memory>
#include <string>

#include "menu/menu.h"
#include "update/update.h"

namespace menu {
namespace {

// One tenth as the nearest double; zoom-out uses its negation.
constexpr double kStep = 0.1;
constexpr double kMinimum = 0.5;
constexpr double kMaximum = 2.0;

void zoom_step(shell::App& app, shell::Window& window, double delta) {
  Zoom* zoom = app.state<Zoom>();
  if (zoom == nullptr) return;  // start-up registers it; without it there is nothing to step from

  auto factor = zoom->factor.lock();
  // A poisoned lock is used as if it were healthy: the factor is plain data.
  double next = 1.0;
  if (delta != 0.0) {
    const double base = *factor == 0.0 ? 1.0 : *factor;
    next = base + delta;
    // Lower bound first, then upper; the sum keeps its full precision.
    if (next < kMinimum) next = kMinimum;
    if (next > kMaximum) next = kMaximum;
  }
  *factor = next;
  // Asked while the lock is held, so concurrent steps reach the webview in
  // the order they changed the factor.
  window.set_zoom(next);
}

}  // namespace

void on_event(shell::App& app, const shell::MenuEvent& event, const ShowStart& show_start) {
  if (event.id == "switch") {
    show_start(app, "switch");
  } else if (event.id == "update") {
    // The application handle lives until the process ends; every selection
    // starts its own check, and nobody waits for it.
    app.spawn([&app] { update::check(app, true); });
  } else {
    handle(app, event);
  }
}

void handle(shell::App& app, const shell::MenuEvent& event) {
  std::shared_ptr<shell::Window> window = app.window("main");
  if (!window) return;

  const std::string& id = event.id;
  if (id == "back") {
    window->eval("history.back()");
  } else if (id == "forward") {
    window->eval("history.forward()");
  } else if (id == "reload") {
    window->reload();
  } else if (id == "zoom-in") {
    zoom_step(app, *window, kStep);
  } else if (id == "zoom-out") {
    zoom_step(app, *window, -kStep);
  } else if (id == "zoom-reset") {
    zoom_step(app, *window, 0.0);
  }
}

}  // namespace menu

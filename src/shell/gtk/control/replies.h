// What every control operation answers with, and the window a request names
// ("window", "main" when it names none). Main thread.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "shell/gtk/application/app_core.h"
#include "shell/gtk/window/window.h"
#include "shell/shell.h"

namespace shell::gtk::control {

inline Json failure(const std::string& error) { return Json{{"ok", false}, {"error", error}}; }
inline Json success(Json value) { return Json{{"ok", true}, {"value", std::move(value)}}; }

// The open window with the request's label, or nothing.
inline std::shared_ptr<GtkWindowHandle> requested_window(AppCore& app, const Json& request) {
  const std::string label = request.value("window", std::string("main"));
  for (auto& window : app.windows())
    if (window->label() == label && window->open()) return window;
  return nullptr;
}

}  // namespace shell::gtk::control

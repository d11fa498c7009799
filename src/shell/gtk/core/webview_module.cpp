// The core module "webview": every window holds one webview with the same
// label. Developer tools are not part of the shipped app, so toggling them
// does nothing.
#include <gtk/gtk.h>

#include "shell/gtk/application/app_core.h"
#include "shell/gtk/core/core_commands.h"
#include "shell/gtk/window/window.h"

namespace shell::gtk::core {

// Handles "list", "toggle_devtools", "size" and "position". It returns an empty Answer for any
// other command.
Answer webview_command(AppCore& app, GtkWindowHandle& caller, const std::string& command,
                       const Json& args) {
  if (command == "list") {
    Json list = Json::array();
    for (auto& window : app.windows())
      list.push_back(Json{{"label", window->label()}, {"windowLabel", window->label()}});
    return Result<Json>(list);
  }
  if (command == "toggle_devtools") return Result<Json>(nullptr);
  if (command != "size" && command != "position") return std::nullopt;

  // Defaults to the caller's window. A "label" argument replaces it, and a label that matches no
  // window leaves the handle null, so the call ends in "webview not found".
  std::shared_ptr<GtkWindowHandle> handle = caller.shared_from_this();
  if (auto label = optional_string_arg(args, "label")) {
    handle.reset();
    for (auto& window : app.windows())
      if (window->label() == *label) handle = window;
  }
  if (!handle || !handle->open()) return Result<Json>(Error{"webview not found"});
  GtkWidget* view = GTK_WIDGET(handle->view());
  // Converts logical to physical pixels: a view 400 wide at scale 2 reads 800.
  const double scale = gtk_widget_get_scale_factor(view);
  if (command == "size")
    return Result<Json>(Json{{"width", gtk_widget_get_width(view) * scale},
                             {"height", gtk_widget_get_height(view) * scale}});
  graphene_point_t origin = GRAPHENE_POINT_INIT(0, 0), placed;
  // Gives the view's offset inside its own window. If GTK cannot compute it, the offset reads as
  // 0, 0.
  if (!gtk_widget_compute_point(view, GTK_WIDGET(handle->gtk_window()), &origin, &placed))
    placed = origin;
  return Result<Json>(Json{{"x", placed.x * scale}, {"y", placed.y * scale}});
}

}  // namespace shell::gtk::core

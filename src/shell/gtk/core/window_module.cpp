// The core module "window": queries about a window (the caller's, or the one
// named by "label") and the maximise toggle. Sizes and positions are in
// physical pixels. GTK 4 does not tell where a window is on the screen, so
// a window's outer position reads as the origin.
#include <gtk/gtk.h>

#include <cstring>

#include "shell/gtk/application/app_core.h"
#include "shell/gtk/core/core_commands.h"
#include "shell/gtk/window/window.h"
#include "shell/gtk/window/window_facts.h"

namespace shell::gtk::core {
namespace {

Json size_json(double width, double height) { return Json{{"width", width}, {"height", height}}; }
Json point_json(double x, double y) { return Json{{"x", x}, {"y", y}}; }

// A null monitor gives JSON null, and so does a missing connector name. The geometry is logical
// and is multiplied by the integer scale: a 1920×1080 area at scale 2 reads 3840×2160.
Json monitor_json(GdkMonitor* monitor) {
  if (!monitor) return nullptr;
  GdkRectangle area;
  gdk_monitor_get_geometry(monitor, &area);
  const double scale = gdk_monitor_get_scale_factor(monitor);
  const char* name = gdk_monitor_get_connector(monitor);
  return Json{{"name", name ? Json(name) : Json(nullptr)},
              {"size", size_json(area.width * scale, area.height * scale)},
              {"position", point_json(area.x * scale, area.y * scale)},
              {"scaleFactor", scale}};
}

// The pointers are borrowed from the display's list. A missing list yields an empty vector.
std::vector<GdkMonitor*> monitors() {
  std::vector<GdkMonitor*> result;
  GListModel* list = gdk_display_get_monitors(gdk_display_get_default());
  for (guint i = 0; list && i < g_list_model_get_n_items(list); ++i) {
    auto* monitor = static_cast<GdkMonitor*>(g_list_model_get_item(list, i));
    result.push_back(monitor);
    g_object_unref(monitor);  // the list keeps its own reference
  }
  return result;
}

// A window that has no surface yet has no monitor and gives null.
Json current_monitor(GtkWindow* window) {
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
  if (!surface) return nullptr;
  return monitor_json(
      gdk_display_get_monitor_at_surface(gdk_surface_get_display(surface), surface));
}

// A missing coordinate reads as 0, as does one that is not a number or comes from args that are
// not an object. With no args at all, the point looked up is 0, 0.
Json monitor_at(const Json& args) {
  const auto coordinate = [&](const char* name) {
    auto found = args.is_object() ? args.find(name) : args.end();
    return found != args.end() && found->is_number() ? found->get<double>() : 0.0;
  };
  const double x = coordinate("x"), y = coordinate("y");
  for (GdkMonitor* monitor : monitors()) {
    GdkRectangle area;
    gdk_monitor_get_geometry(monitor, &area);
    const double scale = gdk_monitor_get_scale_factor(monitor);
    // The comparison happens in physical pixels over half-open ranges. For two monitors side by
    // side at x 0 and x 1920 with scale 1, the point x = 1920 belongs only to the second.
    if (x >= area.x * scale && x < (area.x + area.width) * scale && y >= area.y * scale &&
        y < (area.y + area.height) * scale)
      return monitor_json(monitor);
  }
  // A point on no monitor gives null.
  return nullptr;
}

std::string theme() {
  GtkSettings* settings = gtk_settings_get_default();
  gboolean prefer_dark = FALSE;
  char* name = nullptr;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &name,
               nullptr);
  // Either signal is enough for "dark": the application preference, or a theme name such as
  // "Adwaita-dark" or "Adwaita:dark".
  const bool dark_name =
      name && (g_str_has_suffix(name, "-dark") || g_str_has_suffix(name, ":dark"));
  g_free(name);
  return prefer_dark || dark_name ? "dark" : "light";
}

// Without "label", the target is the caller. Otherwise it is the first window with that label, or
// null, which window_command reports as "window not found".
std::shared_ptr<GtkWindowHandle> target(AppCore& app, GtkWindowHandle& caller, const Json& args) {
  auto label = optional_string_arg(args, "label");
  if (!label) return caller.shared_from_this();
  for (auto& window : app.windows())
    if (window->label() == *label) return window;
  return nullptr;
}

// Answers either from the facts snapshot or by asking GTK directly. "is_maximizable" follows
// resizability, "is_minimizable" is always true, and the always-on-top and all-workspaces flags
// are always false. Any unknown command gives an empty Answer.
Answer flag(const std::string& command, GtkWindow* window, const WindowFacts& facts) {
  if (command == "is_focused") return Result<Json>(facts.focused);
  if (command == "is_visible") return Result<Json>(facts.visible);
  if (command == "is_maximized") return Result<Json>(facts.maximized);
  if (command == "is_minimized") return Result<Json>(facts.minimized);
  if (command == "is_fullscreen") return Result<Json>(facts.fullscreen);
  if (command == "is_decorated") return Result<Json>(bool(gtk_window_get_decorated(window)));
  if (command == "is_resizable" || command == "is_maximizable")
    return Result<Json>(bool(gtk_window_get_resizable(window)));
  if (command == "is_minimizable") return Result<Json>(true);
  if (command == "is_closable") return Result<Json>(bool(gtk_window_get_deletable(window)));
  if (command == "is_enabled")
    return Result<Json>(bool(gtk_widget_get_sensitive(GTK_WIDGET(window))));
  if (command == "is_always_on_top" || command == "is_visible_on_all_workspaces")
    return Result<Json>(false);
  return std::nullopt;
}

}  // namespace

Answer window_command(AppCore& app, GtkWindowHandle& caller, const std::string& command,
                      const Json& args) {
  // These queries come before the target lookup, so they work even when no window matches.
  if (command == "list") {
    Json labels = Json::array();
    for (auto& window : app.windows()) labels.push_back(window->label());
    return Result<Json>(labels);
  }
  if (command == "primary_monitor") {
    auto all = monitors();
    // "Primary" means the first monitor in the display's list, or null when there is none.
    return Result<Json>(all.empty() ? Json(nullptr) : monitor_json(all.front()));
  }
  if (command == "available_monitors") {
    Json list = Json::array();
    for (GdkMonitor* monitor : monitors()) list.push_back(monitor_json(monitor));
    return Result<Json>(list);
  }
  if (command == "monitor_from_point") return Result<Json>(monitor_at(args));
  if (command == "theme") return Result<Json>(theme());

  auto handle = target(app, caller, args);
  if (!handle || !handle->open()) return Result<Json>(Error{"window not found"});
  GtkWindow* window = handle->gtk_window();
  // The facts are read once, and their scale converts every size and position below.
  const WindowFacts facts = window_facts(*handle);
  const double scale = facts.scale;

  if (command == "title") return Result<Json>(facts.title);
  if (command == "inner_size")
    return Result<Json>(size_json(facts.inner.width * scale, facts.inner.height * scale));
  if (command == "outer_size")
    return Result<Json>(size_json(facts.outer.width * scale, facts.outer.height * scale));
  if (command == "min_inner_size") {
    auto min = handle->min_inner_size();
    // A window without a minimum gives null, and the maximum always reads null.
    return Result<Json>(min ? size_json(min->width * scale, min->height * scale) : Json(nullptr));
  }
  if (command == "max_inner_size") return Result<Json>(nullptr);
  if (command == "outer_position") return Result<Json>(point_json(0, 0));
  if (command == "inner_position") {
    graphene_point_t origin = GRAPHENE_POINT_INIT(0, 0), placed;
    // Gives the webview's offset within the window: a view 37 logical pixels down at scale 2 reads
    // y 74. If GTK cannot compute it, the offset is 0, 0.
    if (!gtk_widget_compute_point(GTK_WIDGET(handle->view()), GTK_WIDGET(window), &origin, &placed))
      placed = origin;
    return Result<Json>(point_json(placed.x * scale, placed.y * scale));
  }
  if (command == "current_monitor") return Result<Json>(current_monitor(window));
  if (command == "scale_factor") return Result<Json>(scale);
  if (command == "toggle_maximize") {
    // Decides from the snapshot taken above, so it flips whatever state it read at that moment.
    if (facts.maximized)
      gtk_window_unmaximize(window);
    else
      gtk_window_maximize(window);
    return Result<Json>(nullptr);
  }
  // Every remaining command, including unknown ones, is decided by flag.
  return flag(command, window, facts);
}

}  // namespace shell::gtk::core

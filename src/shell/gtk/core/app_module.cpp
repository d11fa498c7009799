// The core module "app": what the app is and how it was built. This desktop
// has no application events, so listeners are accepted and never called.
#include "shell/gtk/application/app_core.h"
#include "shell/gtk/core/core_commands.h"

namespace shell::gtk::core {

Answer app_command(AppCore& app, const std::string& command, const Json&) {
  const config::Config& config = app.config();
  if (command == "name") return Result<Json>(config.package.name);
  if (command == "version") return Result<Json>(config.package.version.text());
  if (command == "identifier") return Result<Json>(config.settings.identifier);
  // How the app was packaged is not recorded in the binary.
  if (command == "bundle_type") return Result<Json>(nullptr);
  if (command == "shell_version") {
    const std::string webkit = std::to_string(webkit_get_major_version()) + "." +
                               std::to_string(webkit_get_minor_version()) + "." +
                               std::to_string(webkit_get_micro_version());
    return Result<Json>("gtk " + std::to_string(gtk_get_major_version()) + "." +
                        std::to_string(gtk_get_minor_version()) + ", webkitgtk " + webkit);
  }
  if (command == "supports_multiple_windows") return Result<Json>(true);
  if (command == "register_listener" || command == "remove_listener") return Result<Json>(nullptr);
  return std::nullopt;
}

}  // namespace shell::gtk::core

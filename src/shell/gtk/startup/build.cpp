// The shell's build: validation, the services in their order, the
// GtkApplication, the menu. The application handle made here is never
// destroyed (see app_core.h).
#include "shell/gtk/startup/build.h"

#include <gtk/gtk.h>

#include <exception>

#include "shell/gtk/actions/menu_actions.h"
#include "shell/gtk/actions/page_actions.h"
#include "shell/gtk/application/app_core.h"
#include "shell/gtk/bridge/bridge.h"
#include "shell/gtk/main_thread.h"
#include "shell/gtk/startup/application.h"

namespace shell::gtk {
namespace {

class GtkShell final : public Shell {
 public:
  explicit GtkShell(AppCore& app) : app_(app) {}
  int run() override { return run_application(app_); }

 private:
  AppCore& app_;
};

Result<Menu> make_menu(AppCore& app) {
  try {
    return app.builder().menu_factory(app);
  } catch (const std::exception& error) {
    return Error{error.what()};
  } catch (...) {
    return Error{"the menu factory failed"};
  }
}

}  // namespace

Result<std::unique_ptr<Shell>> build(Builder&& builder, config::Config&& config) {
  main_thread::adopt_current();
  if (builder.duplicate_state) return Error{*builder.duplicate_state};
  if (!config.authority) return Error{"the configuration has no permission authority"};
  if (!g_application_id_is_valid(config.settings.identifier.c_str()))
    return Error{"invalid application identifier \"" + config.settings.identifier + "\""};

  auto app = std::make_unique<AppCore>(std::move(builder), std::move(config), process_arguments());
  app->set_bridge_connector(connect_bridge);
  if (app->builder().permissions) app->set_permissions(app->builder().permissions(*app));

  // Of the services only the single instance needs starting: it is the
  // application's D-Bus uniqueness. Dialogs, app links and the opener work
  // without any set-up.
  bool single_instance = false;
  for (const auto& service : app->builder().services)
    if (service.kind == Builder::Service::single_instance) single_instance = true;
  const auto flags = static_cast<GApplicationFlags>(
      G_APPLICATION_HANDLES_COMMAND_LINE | (single_instance ? 0 : G_APPLICATION_NON_UNIQUE));
  app->set_application(GObjectPtr<GtkApplication>::adopt(
      gtk_application_new(app->config().settings.identifier.c_str(), flags)));
  add_menu_actions(*app);
  add_page_actions(*app);

  if (app->builder().menu_factory) {
    auto menu = make_menu(*app);
    if (!menu) return Error{menu.error()};
    auto rendered = render_menu(menu.value());
    if (!rendered) return Error{rendered.error()};
    app->set_menu(std::move(rendered.value()));
  }
  return std::unique_ptr<Shell>(new GtkShell(*app.release()));
}

}  // namespace shell::gtk

// Start-up and wiring, in a fixed order: what the shell must know before it
// is built, the configuration assembled on an 8 MiB start-up thread, the
// shell built and run, and the setup step that opens the window "main".
#include "app/run.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/dispatcher.h"
#include "app/main_window.h"
#include "app/permissions.h"
#include "app/routes.h"
#include "app/state.h"
#include "app/trust.h"
#include "certificates/trusted.h"
#include "config/config.h"
#include "installations/store.h"
#include "menu/menu.h"
#include "update/update.h"

namespace app {
namespace {

constexpr int STARTUP_FAILURE = 101;

void fail(const std::string& message) {
  std::fputs((message + "\n").c_str(), stderr);
}

}  // namespace

common::Result<void> setup(shell::App& app) {
  // The store is there before the window exists, so its first page load and
  // the start page's first commands find it.
  app.states().manage(installations::Store::load(app.config_dir()));
  // The certificates the person trusted hold before the first load: a start
  // on an installation with its own certificate opens it at once.
  app.states().manage(certificates::Store::load(app.config_dir()));
  apply_trusted_certificates(app);

  if (auto window = open_main_window(app); !window) return window;

  app.listen_app_links([&app](const std::string& payload) { on_app_links(app, payload); });

  auto links = app.launch_links();
  if (!links) return common::Error{links.error()};
  if (links.value() && !links.value()->empty()) {
    // Only the first link of the launch is routed.
    if (auto first = url::parse(links.value()->front())) route(app, *first);
  }

  app.spawn([&app] { update::check(app, /*interactive=*/false); });
  return {};
}

int start(shell::BuildShell build_shell) {
  shell::Builder builder;
  builder.services.push_back({shell::Builder::Service::single_instance,
                              [](shell::App& app, std::vector<std::string>, std::string) {
                                on_second_launch(app);
                              }});
  builder.services.push_back({shell::Builder::Service::dialog, {}});
  builder.manage(std::make_shared<menu::Zoom>());
  builder.menu_factory = menu::build;
  builder.menu_listeners.push_back([](shell::App& app, const shell::MenuEvent& event) {
    menu::on_event(app, event, show_start);
  });
  builder.services.push_back({shell::Builder::Service::app_link, {}});
  builder.services.push_back({shell::Builder::Service::opener, {}});
  builder.manage(std::make_shared<Current>());
  builder.manage(std::make_shared<PendingLink>());
  builder.manage(std::make_shared<StartRoute>());
  builder.command_handler = dispatch;
  builder.setup = setup;
  builder.permissions = permission_policy;

  auto config = run::assemble(config::packaged_assets());
  if (!config) {
    fail(config.error());
    return STARTUP_FAILURE;
  }

  auto shell = build_shell(std::move(builder), std::move(config.value()));
  if (!shell) {
    fail("error while running the Tolva app: " + shell.error());
    return STARTUP_FAILURE;
  }
  return shell.value()->run();
}

void run(shell::BuildShell build_shell) {
  std::exit(start(build_shell));
}

}  // namespace app

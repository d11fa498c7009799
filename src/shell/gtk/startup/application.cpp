// The application's signals. GApplication's D-Bus uniqueness makes a second
// launch hand its command line to the running instance and end; the running
// instance sees it as a remote command line.
#include "shell/gtk/startup/application.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>

#include "shell/gtk/actions/menu_actions.h"
#include "shell/gtk/application/app_core.h"
#include "shell/gtk/application/launch_links.h"
#include "shell/gtk/application/test_hook.h"
#include "shell/gtk/bridge/bridge_script.h"
#include "shell/gtk/desktop/color_scheme.h"
#include "shell/gtk/downloads/downloads.h"
#include "shell/gtk/main_thread.h"
#include "shell/gtk/window/permissions.h"

namespace shell::gtk {
namespace {

constexpr int SETUP_FAILED = 101;

// What one run of the loop keeps between the signals.
struct Session {
  AppCore& app;
  bool started = false;
  bool launched = false;
  int status = 0;
};

void fail_setup(Session& session, const std::string& error) {
  std::fprintf(stderr, "Failed to setup app: %s\n", error.c_str());
  session.status = SETUP_FAILED;
  g_application_quit(G_APPLICATION(session.app.application()));
}

void on_startup(GApplication*, gpointer data) {
  auto& session = *static_cast<Session*>(data);
  AppCore& app = session.app;
  // First, so that the portal's answer is on its way while the rest starts.
  follow_desktop_color_scheme();
  auto web_data = make_web_data(app.config(), bridge_script(app.invoke_key()));
  if (!web_data) return fail_setup(session, web_data.error());
  app.set_web_data(std::move(web_data.value()));
  tell_web_processes_who_may_notify(app);
  watch_downloads(app);
  install_menu(app);
  session.started = true;
  if (TestHook hook = test_hook()) hook(app);
}

void run_setup(Session& session) {
  auto& setup = session.app.builder().setup;
  if (!session.started || !setup) return;
  Result<void> result;
  try {
    result = setup(session.app);
  } catch (const std::exception& error) {
    result = Error{error.what()};
  } catch (...) {
    result = Error{"the setup step failed"};
  }
  if (!result) fail_setup(session, result.error());
}

std::vector<std::string> command_line_arguments(GApplicationCommandLine* command_line) {
  int count = 0;
  char** argv = g_application_command_line_get_arguments(command_line, &count);
  std::vector<std::string> arguments(argv, argv + count);
  g_strfreev(argv);
  return arguments;
}

// The launch's arguments after the program that are app links. Each other
// argument is named in one line on the standard error of the launching
// process (a later launch's own, not the running instance's).
std::vector<std::string> links_of(AppCore& app, GApplicationCommandLine* command_line,
                                  const std::vector<std::string>& arguments) {
  const std::vector<std::string> after_program(arguments.begin() + (arguments.empty() ? 0 : 1),
                                               arguments.end());
  return launch_links(after_program, app_link_schemes(app.config().settings),
                      [command_line](const std::string& line) {
                        g_application_command_line_printerr(command_line, "%s\n", line.c_str());
                      });
}

// A later launch: the launch's app links arrive as one app-link event, and
// the single-instance callback runs on a worker. The event is queued first,
// so whatever the callback asks of the main thread comes after it.
void second_launch(AppCore& app, std::vector<std::string> arguments, std::vector<std::string> links,
                   std::string cwd) {
  if (!links.empty()) main_thread::post([&app, links] { app.deliver_app_links(links); });
  for (const auto& service : app.builder().services) {
    if (service.kind != Builder::Service::single_instance || !service.on_second_launch) continue;
    app.spawn([&app, callback = service.on_second_launch, arguments, cwd] {
      callback(app, arguments, cwd);
    });
  }
}

int on_command_line(GApplication* application, GApplicationCommandLine* command_line,
                    gpointer data) {
  auto& session = *static_cast<Session*>(data);
  auto arguments = command_line_arguments(command_line);
  if (g_application_command_line_get_is_remote(command_line)) {
    const char* cwd = g_application_command_line_get_cwd(command_line);
    auto links = links_of(session.app, command_line, arguments);
    second_launch(session.app, std::move(arguments), std::move(links), cwd ? cwd : "");
    return 0;
  }
  if (session.launched) return 0;
  session.launched = true;
  session.app.set_launch_links(links_of(session.app, command_line, arguments));
  // The setup step runs from the loop; until it has made its window, the
  // hold keeps the application from ending for want of one.
  g_application_hold(application);
  main_thread::post([&session, application] {
    run_setup(session);
    g_application_release(application);
  });
  return 0;
}

}  // namespace

std::vector<std::string> process_arguments() {
  std::ifstream input("/proc/self/cmdline", std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
  std::vector<std::string> arguments;
  std::size_t start = 0;
  while (start < all.size()) {
    std::size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    arguments.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return arguments;
}

int run_application(AppCore& app) {
  Session session{app};
  GApplication* application = G_APPLICATION(app.application());
  const gulong startup = g_signal_connect(application, "startup", G_CALLBACK(on_startup), &session);
  const gulong command_line =
      g_signal_connect(application, "command-line", G_CALLBACK(on_command_line), &session);

  // The program name becomes the windows' WM_CLASS, by which X11 desktops
  // match windows to the desktop entry named after the identifier.
  g_set_prgname(app.config().settings.identifier.c_str());
  std::vector<std::string> arguments = app.process_arguments();
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const int status =
      g_application_run(application, static_cast<int>(arguments.size()), argv.data());

  g_signal_handler_disconnect(application, startup);
  g_signal_handler_disconnect(application, command_line);
  return session.status != 0 ? session.status : status;
}

}  // namespace shell::gtk

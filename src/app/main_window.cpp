// Building the window "main": at start-up, and again for a later launch
// after the person closed it while another window kept the app running.
#include "app/main_window.h"

#include <memory>
#include <string>
#include <utility>

#include "app/download.h"
#include "app/download_row.h"
#include "app/policies.h"
#include "common/platform.h"
#include "config/config.h"

namespace app {

common::Result<void> open_main_window(shell::App& app) {
  std::string script = page_script_text(common::PLATFORM, app.package_version().text(),
                                        config::page_script());

  shell::WindowOptions options;
  options.label = "main";
  options.url = std::string(config::START_PAGE);
  options.hooks = main_window_hooks(app, std::move(script));
  options.title = "Tolva";
  options.inner_size = {1280, 860};
  options.min_inner_size = shell::Size{400, 600};
  options.hooks.download = [&app, openings = std::make_shared<app::Throttle>(
                                      download::UNPROMPTED_OPENING_PERIOD)](
                               shell::Window&, shell::DownloadEvent& event) {
    return download::download(app, event, *openings, app::Throttle::Clock::now());
  };
  options.hooks.download_row = download::row;
  auto window = app.create_window(std::move(options));
  if (!window) return common::Error{window.error()};
  return {};
}

}  // namespace app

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
#include "config/permissions.h"

namespace app {
namespace {

// The product name as a literal; it must agree with the configured one.
constexpr std::string_view PRODUCT = "Tolva";

}  // namespace

std::string main_window_title(const url::Url& page, std::string_view page_title) {
  // The start page's own title is the product's name already.
  if (page_title.empty() || config::is_local(page)) return std::string(PRODUCT);
  return std::string(page_title) + " – " + std::string(PRODUCT);
}

common::Result<void> open_main_window(shell::App& app) {
  std::string script = page_script_text(common::PLATFORM, app.package_version().text(),
                                        config::page_script());

  shell::WindowOptions options;
  options.label = "main";
  options.url = std::string(config::START_PAGE);
  options.hooks = main_window_hooks(app, std::move(script));
  options.title = std::string(PRODUCT);
  options.inner_size = {1280, 860};
  options.min_inner_size = shell::Size{400, 600};
  options.hooks.download = [&app, openings = std::make_shared<app::Throttle>(
                                      download::UNPROMPTED_OPENING_PERIOD)](
                               shell::Window&, shell::DownloadEvent& event) {
    return download::download(app, event, *openings, app::Throttle::Clock::now());
  };
  options.hooks.download_row = download::row;
  options.hooks.title = main_window_title;
  auto window = app.create_window(std::move(options));
  if (!window) return common::Error{window.error()};
  return {};
}

}  // namespace app

// The main window's navigation, new-window and page-load policies, and its
// hooks for failed loads and crashed pages (page_errors.cpp). Each decision works on
// a fresh snapshot of the record of known installations; the only changes it
// makes go through the store's update step.
#include "app/policies.h"

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/page_errors.h"
#include "app/routes.h"
#include "app/state.h"
#include "config/config.h"
#include "installations/installations.h"
#include "installations/store.h"
#include "url/percent_encoding.h"

namespace app {
namespace {

// The app-link scheme; the same text as the scheme the configuration
// declares to the system.
constexpr std::string_view APP_LINK_SCHEME = "tolva";
// The web application's tenant switch hands the person over to another
// installation through an address whose path ends with this.
constexpr std::string_view HANDOVER_SUFFIX = "/tenant/handover";

// The local file a file: address names: its path with percent escapes
// decoded. The host is left out because the system's opener ignores it too.
// Nothing for a path with an encoded NUL, which names no file we could check.
std::optional<std::filesystem::path> file_path(const url::Url& address) {
  const std::string decoded = url::percent_decode(address.pathname());
  if (decoded.find('\0') != std::string::npos) return std::nullopt;
  return std::filesystem::path(decoded);
}

// Hands the address to the system's default handler; the outcome is
// ignored. A local file that would run, install or launch software (a
// program, a script, a package, a launcher, an HTML file) is not handed
// over: a page could otherwise have a file it had just downloaded started by
// a single navigation. Nor is anything beyond the share of a page that asks
// by itself: each hand-off may open a browser tab or a mail window.
void hand_to_system(shell::App& app, const url::Url& address, shell::Initiator initiator,
                    Unprompted& unprompted, Throttle::Clock::time_point now) {
  if (address.scheme() == "file") {
    auto path = file_path(address);
    if (!path || app.executable_content(*path)) return;
  }
  if (initiator == shell::Initiator::page && !unprompted.hand_offs.pass(now)) return;
  (void)app.open_url(address.href());
}

// Learns the installation a tenant switch hands the person over to, but only
// while the main window shows a page of a known installation.
void learn_handover(shell::App& app, const url::Url& target, std::string_view prefix) {
  std::optional<url::Url> current;
  if (auto* state = app.state<Current>()) {
    auto lock = state->address.lock();
    // A poisoned Current counts as no current page.
    if (!lock.poisoned()) current = *lock;
  }  // Released before the store is asked: no path holds both locks.
  if (!current) return;

  auto* store = app.state<installations::Store>();
  if (!store) return;
  const Installations record = store->get();
  if (!record.owner(*current)) return;

  std::string candidate = target.origin().serialize();
  candidate += prefix;
  store->update([&candidate](Installations& installations) { installations.learn(candidate); });
}

// A page of a known installation makes that installation `last`; the store
// writes its file only when `last` actually changes.
void remember_last(shell::App& app, const url::Url& target) {
  auto* store = app.state<installations::Store>();
  if (!store) return;
  const Installations record = store->get();
  const std::string* owner = record.owner(target);
  if (!owner) return;
  store->update([&entry = *owner](Installations& installations) { installations.last = entry; });
}

// The bookkeeping of a load of the main window's top document: a tenant
// handover learns its target while the page it comes from belongs to a known
// installation; any other page of a known installation makes it `last`.
// Frames never get here, so an embedded page of another site can neither
// teach the app an installation nor become the one opened at start.
void keep_books(shell::App& app, const url::Url& address) {
  if (address.scheme() != "https" && address.scheme() != "http") return;
  const std::string path = address.pathname();
  if (path.ends_with(HANDOVER_SUFFIX)) {
    learn_handover(app, address,
                   std::string_view(path).substr(0, path.size() - HANDOVER_SUFFIX.size()));
  } else {
    remember_last(app, address);
  }
}

// A start page that loads records the route it was opened with, so that it
// comes back with it should its process die; the route is its fragment.
void set_start_route(shell::App& app, const url::Url& address) {
  if (address.scheme() != config::LOCAL_SCHEME) return;
  if (auto* shown = app.state<StartRoute>()) {
    const auto& fragment = address.fragment();
    // Written whether or not the lock is poisoned.
    *shown->route.lock() =
        fragment && !fragment->empty() ? fragment : std::optional<std::string>();
  }
}

void set_current(shell::App& app, const url::Url& address) {
  if (auto* current = app.state<Current>()) {
    auto lock = current->address.lock();
    // Written whether or not the lock is poisoned.
    *lock = address;
  }
}

}  // namespace

bool navigating(shell::App& app, const url::Url& target, shell::Initiator initiator,
                Unprompted& unprompted, Throttle::Clock::time_point now) {
  const std::string& scheme = target.scheme();
  if (scheme == "https" || scheme == "http") return true;
  if (scheme == config::LOCAL_SCHEME || scheme == "about" || scheme == "blob" || scheme == "data") {
    return true;
  }
  if (scheme == APP_LINK_SCHEME) {
    route(app, target);
    return false;
  }
  hand_to_system(app, target, initiator, unprompted, now);
  return false;
}

shell::NewWindowResponse new_window(shell::App& app, const url::Url& requested,
                                    shell::Initiator initiator, Unprompted& unprompted,
                                    Throttle::Clock::time_point now) {
  if (installations_now(app).owner(requested)) {
    // Each window takes a web process's worth of memory.
    if (initiator == shell::Initiator::page && !unprompted.windows.pass(now))
      return shell::NewWindowResponse::refuse;
    return shell::NewWindowResponse::allow;
  }
  hand_to_system(app, requested, initiator, unprompted, now);
  return shell::NewWindowResponse::refuse;
}

void page_load(shell::App& app, shell::Window& window, shell::PageLoad event,
               const url::Url& address, const std::string& page_script_text) {
  switch (event) {
    case shell::PageLoad::started:
    case shell::PageLoad::redirected:
      // The handover rule reads Current as the page this load comes from.
      keep_books(app, address);
      set_start_route(app, address);
      set_current(app, address);
      return;
    case shell::PageLoad::abandoned:
      set_current(app, address);
      return;
    case shell::PageLoad::finished:
      if (installations_now(app).owner(address)) window.eval(page_script_text);
      return;
  }
}

std::string page_script_text(std::string_view platform, std::string_view version,
                             std::string_view script) {
  nlohmann::ordered_json info;
  info["platform"] = platform;
  info["version"] = version;
  // Replacing invalid UTF-8 keeps dump() from throwing.
  std::string text = "window.__TOLVA_APP__ = ";
  text += info.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  text += ";\n";
  text += script;
  return text;
}

shell::WindowHooks main_window_hooks(shell::App& app, std::string page_script_text) {
  shell::WindowHooks hooks;
  auto unprompted = std::make_shared<Unprompted>();
  hooks.navigation = [&app, unprompted](const url::Url& target, shell::Initiator initiator) {
    return navigating(app, target, initiator, *unprompted, Throttle::Clock::now());
  };
  hooks.page_load = [&app, text = std::move(page_script_text)](
                        shell::Window& window, shell::PageLoad event, const url::Url& address) {
    page_load(app, window, event, address, text);
  };
  hooks.new_window = [&app, unprompted](const url::Url& requested, shell::Initiator initiator) {
    return new_window(app, requested, initiator, *unprompted, Throttle::Clock::now());
  };
  auto errors = std::make_shared<PageErrors>();
  hooks.page_process_ended = [&app, errors](shell::Window& window, const url::Url& page,
                                            shell::ReachedBy reached) {
    page_process_ended(app, window, page, reached, *errors, PageRecovery::Clock::now());
  };
  hooks.load_failed = [&app, errors](shell::Window& window, const shell::LoadFailure& failure) {
    return load_failed(app, window, failure, *errors);
  };
  hooks.error_page = [&app, errors](shell::Window& window, shell::ErrorPageAction action) {
    error_page_action(app, window, action, *errors);
  };
  return hooks;
}

}  // namespace app

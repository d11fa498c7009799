// Dispatching the app commands: an exact match on the name, the arguments
// gathered in a fixed order (the first that cannot be gathered rejects the
// call), then the action; "remember_installation" runs as a background task.
#include "app/dispatcher.h"

#include <optional>
#include <string_view>
#include <utility>

#include "app/state.h"
#include "app/trust.h"
#include "common/platform.h"
#include "installations/commands.h"
#include "installations/json.h"
#include "installations/store.h"

namespace app {
namespace {

using common::Error;
using common::Result;

// Words the JSON kind with its article for error messages; every kind not listed here, including
// integer, unsigned, floating and discarded values, falls to "a number".
const char* json_type(const shell::Json& value) {
  switch (value.type()) {
    case shell::Json::value_t::null: return "null";
    case shell::Json::value_t::boolean: return "a boolean";
    case shell::Json::value_t::object: return "an object";
    case shell::Json::value_t::array: return "an array";
    case shell::Json::value_t::string: return "a string";
    default: return "a number";
  }
}

// For command "forget_installation" and complaint "expected a string, found null" this gives:
// invalid argument "url" for command "forget_installation": expected a string, found null.
std::string invalid_url(std::string_view command, std::string_view complaint) {
  return "invalid argument \"url\" for command \"" + std::string(command) + "\": " +
         std::string(complaint);
}

// The "url" argument. Required: a string. Optional: a string, null or absent.
Result<std::optional<std::string>> gather_url(const shell::CommandRequest& request,
                                              bool required) {
  // The arguments hold either JSON or raw bytes; get_if yields null for bytes, which no command
  // here accepts.
  const auto* args = std::get_if<shell::Json>(&request.args);
  if (!args) return Error{invalid_url(request.name, "the arguments are raw bytes, not a JSON object")};
  if (!args->is_object())
    return Error{invalid_url(request.name, std::string("expected a JSON object of arguments, found ") +
                                               json_type(*args))};
  auto found = args->find("url");
  if (found == args->end()) {
    // Absent and optional: an empty optional, which the caller reads as "no url".
    if (!required) return std::optional<std::string>();
    return Error{"command \"" + request.name + "\" is missing the required argument \"url\""};
  }
  // Any string is accepted as it stands, the empty string included; checking its form is left to
  // the command.
  if (found->is_string()) return std::optional<std::string>(found->get<std::string>());
  // Null counts as absent only when optional; a required null, number or object falls through to
  // the error below.
  if (found->is_null() && !required) return std::optional<std::string>();
  return Error{invalid_url(request.name, std::string("expected a string, found ") + json_type(*found))};
}

// Looks up the state registered with the app; if none is registered, the request is rejected with
// an error naming the argument and command.
template <class State>
Result<State*> gather_state(shell::App& app, std::string_view argument, std::string_view command) {
  if (auto* state = app.state<State>()) return state;
  return Error{"argument \"" + std::string(argument) + "\" of command \"" + std::string(command) +
               "\" is not available: its state is not registered"};
}

// An empty optional answers JSON null rather than an empty string.
shell::Json answer(const std::optional<std::string>& text) {
  return text ? shell::Json(*text) : shell::Json(nullptr);
}

// The background part of "remember_installation": gathers the calling
// window, the store and "url" in this order, runs the command, answers.
void remember(shell::App& app, shell::CommandRequest request) {
  // The window is checked before the store and "url", so a call lacking all three names the
  // window.
  if (!request.window) {
    request.respond(Error{"argument \"window\" of command \"remember_installation\" is not available"});
    return;
  }
  auto store = gather_state<installations::Store>(app, "store", request.name);
  if (!store) return request.respond(Error{store.error()});
  auto url = gather_url(request, /*required=*/true);
  if (!url) return request.respond(Error{url.error()});

  // A local copy of the window handle gives the cookie callback something to capture; the callback
  // runs during remember_installation, before this function returns.
  auto window = request.window;
  auto result = installations::remember_installation(
      *store.value(), *url.value(), app.package_version().text(),
      [&window](const common::Cookie& cookie) { window->set_cookie(cookie); });
  request.respond(answer(result));
}

}  // namespace

shell::Json to_json(const AppInfo& info) {
  shell::Json json = shell::Json::object();
  json["platform"] = info.platform;
  json["version"] = info.version;
  return json;
}

// Compares the name against each command in turn. Once a name matches, the answer is true even
// when gathering fails, because the error is itself the answer; only an unknown name returns
// false.
bool dispatch(shell::App& app, shell::CommandRequest& request) {
  const std::string& name = request.name;

  if (name == "app_info") {
    request.respond(to_json(AppInfo{std::string(common::PLATFORM), app.package_version().text()}));
    return true;
  }
  if (name == "installations") {
    auto store = gather_state<installations::Store>(app, "store", name);
    if (!store) request.respond(Error{store.error()});
    else request.respond(installations::to_json(store.value()->get()));
    return true;
  }
  if (name == "take_pending_link") {
    auto pending = gather_state<PendingLink>(app, "pending", name);
    if (!pending) {
      request.respond(Error{pending.error()});
      return true;
    }
    std::optional<std::string> route;
    {
      // The inner block ends the lock before respond, so the route is not held locked while the
      // answer goes out.
      auto lock = pending.value()->route.lock();
      // A poisoned lock answers null and leaves the route where it is.
      if (!lock.poisoned()) route = std::exchange(*lock, std::nullopt);
    }
    request.respond(answer(route));
    return true;
  }
  if (name == "forget_installation") {
    auto store = gather_state<installations::Store>(app, "store", name);
    // The comma expression answers the error and still returns true.
    if (!store) return request.respond(Error{store.error()}), true;
    auto url = gather_url(request, /*required=*/true);
    if (!url) return request.respond(Error{url.error()}), true;
    installations::forget_installation(*store.value(), *url.value());
    // Runs after the forget, so it receives the store's list with the entry already removed.
    forget_unused_certificate(app, *url.value(), store.value()->get());
    request.respond(shell::Json(nullptr));
    return true;
  }
  if (name == "set_standard_installation") {
    auto store = gather_state<installations::Store>(app, "store", name);
    if (!store) return request.respond(Error{store.error()}), true;
    auto url = gather_url(request, /*required=*/false);
    if (!url) return request.respond(Error{url.error()}), true;
    const auto& text = url.value();
    installations::set_standard_installation(
        *store.value(), text ? std::optional<std::string_view>(*text) : std::nullopt);
    request.respond(shell::Json(nullptr));
    return true;
  }
  if (name == "remember_installation") {
    // The request moves into the task, so the caller's request is left moved-from and the answer
    // comes later; the task holds `app` by reference.
    app.spawn([&app, request = std::move(request)]() mutable { remember(app, std::move(request)); });
    return true;
  }
  return false;
}

}  // namespace app

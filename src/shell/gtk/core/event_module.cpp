// The core module "event": pages listen for events by name and emit them to
// every listener or to the listeners of one window. An event reaches a page
// as the window event "__shell:event" whose detail is the JSON text
// {event, id, handler, payload}: `id` is the listener's id that "listen"
// answered, `handler` the number the page gave when it listened.
#include <algorithm>

#include "shell/gtk/application/app_core.h"
#include "shell/gtk/core/core_commands.h"
#include "shell/gtk/window/window.h"

namespace shell::gtk::core {
namespace {

bool valid_event_name(const std::string& name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return g_ascii_isalnum(c) || c == '-' || c == '/' || c == ':' || c == '_';
  });
}

Result<std::string> event_arg(const Json& args) {
  auto name = string_arg(args, "event");
  if (!name) return name;
  if (!valid_event_name(name.value()))
    return Error{"invalid event name \"" + name.value() +
                 "\": only letters, digits, \"-\", \"/\", \":\" and \"_\" are allowed"};
  return name;
}

// The target of emit_to: a window label, or an object naming one.
std::optional<std::string> target_label(const Json& args) {
  auto found = args.is_object() ? args.find("target") : args.end();
  if (found == args.end()) return std::nullopt;
  if (found->is_string()) return found->get<std::string>();
  return optional_string_arg(*found, "label");
}

void deliver(AppCore& app, const std::string& event, const Json& payload,
             const std::optional<std::string>& only_window) {
  for (const auto& window : app.windows()) {
    if (only_window && window->label() != *only_window) continue;
    for (const auto& listener : app.core_state().listeners) {
      if (listener.event != event || listener.window != window->label()) continue;
      const Json detail{{"event", event},
                        {"id", listener.id},
                        {"handler", listener.handler},
                        {"payload", payload}};
      const Json text = detail.dump(-1, ' ', false, Json::error_handler_t::replace);
      window->eval("window.dispatchEvent(new CustomEvent(\"__shell:event\", {detail: " +
                   text.dump(-1, ' ', false, Json::error_handler_t::replace) + "}));");
    }
  }
}

}  // namespace

Answer event_command(AppCore& app, GtkWindowHandle& caller, const std::string& command,
                     const Json& args) {
  CoreState& state = app.core_state();
  if (command == "listen") {
    auto event = event_arg(args);
    if (!event) return Result<Json>(Error{event.error()});
    auto handler = number_arg(args, "handler");
    if (!handler) return Result<Json>(Error{handler.error()});
    const std::uint64_t id = state.next_id++;
    state.listeners.push_back(Listener{id, event.value(), caller.label(), handler.value()});
    return Result<Json>(id);
  }
  if (command == "unlisten") {
    auto event = event_arg(args);
    if (!event) return Result<Json>(Error{event.error()});
    auto id = number_arg(args, "eventId");
    if (!id) return Result<Json>(Error{id.error()});
    std::erase_if(state.listeners, [&](const Listener& listener) {
      return listener.id == id.value() && listener.event == event.value();
    });
    return Result<Json>(nullptr);
  }
  if (command == "emit" || command == "emit_to") {
    auto event = event_arg(args);
    if (!event) return Result<Json>(Error{event.error()});
    std::optional<std::string> window;
    if (command == "emit_to") {
      window = target_label(args);
      if (!window) return Result<Json>(Error{"missing or invalid argument \"target\""});
    }
    const Json payload = args.is_object() && args.contains("payload") ? args["payload"] : Json();
    deliver(app, event.value(), payload, window);
    return Result<Json>(nullptr);
  }
  return std::nullopt;
}

}  // namespace shell::gtk::core

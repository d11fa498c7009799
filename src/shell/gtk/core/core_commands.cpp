// Routing a core command to its module, and the argument helpers.
#include "shell/gtk/core/core_commands.h"

#include "config/permissions.h"

namespace shell::gtk::core {
namespace {

// Binary arguments give an empty object, so a module that expects named members reports them as
// missing; the static keeps the returned reference valid after the call.
const Json& json_args(const Args& args) {
  static const Json empty = Json::object();
  const Json* json = std::get_if<Json>(&args);
  return json ? *json : empty;
}

// Only the image module receives the arguments as they came, since it alone can take raw bytes.
Answer route(AppCore& app, GtkWindowHandle& caller, const std::string& module,
             const std::string& command, const Args& args) {
  if (module == "app") return app_command(app, command, json_args(args));
  if (module == "event") return event_command(app, caller, command, json_args(args));
  // Images are the only resources a page can hold here; "close" belongs to
  // the resources module, not to images.
  if (module == "image" && command != "close") return image_command(app, command, args);
  // This sends "resources" "close" to the image store, while any other resources command is not
  // found.
  if (module == "resources" && command == "close") return image_command(app, command, args);
  if (module == "path") return path_command(app, command, json_args(args));
  if (module == "webview") return webview_command(app, caller, command, json_args(args));
  if (module == "window") return window_command(app, caller, command, json_args(args));
  return std::nullopt;
}

}  // namespace

void handle(AppCore& app, GtkWindowHandle& caller, const std::string& module,
            const std::string& command, const Args& args,
            const std::function<void(Result<Json>)>& respond) {
  Answer answer;
  try {
    // An exception from any module becomes an error answer, so the caller is still answered.
    answer = route(app, caller, module, command, args);
  } catch (const std::exception& error) {
    answer = Result<Json>(Error{error.what()});
  }
  // No answer means no module had the command, which is reported as not found under the command's
  // name.
  if (!answer) return respond(Error{config::not_found(command)});
  respond(std::move(*answer));
}

// Arguments that are not an object, lack the member or hold another type all give the same error.
Result<std::string> string_arg(const Json& args, const char* name) {
  if (args.is_object())
    if (auto found = args.find(name); found != args.end() && found->is_string())
      return found->get<std::string>();
  return Error{std::string("missing or invalid argument \"") + name + "\": expected a string"};
}

std::optional<std::string> optional_string_arg(const Json& args, const char* name) {
  if (args.is_object())
    if (auto found = args.find(name); found != args.end() && found->is_string())
      return found->get<std::string>();
  return std::nullopt;
}

// Only unsigned integers pass: -1 or 3.5 gives the error.
Result<std::uint64_t> number_arg(const Json& args, const char* name) {
  if (args.is_object())
    if (auto found = args.find(name); found != args.end() && found->is_number_unsigned())
      return found->get<std::uint64_t>();
  return Error{std::string("missing or invalid argument \"") + name +
               "\": expected a non-negative integer"};
}

}  // namespace shell::gtk::core

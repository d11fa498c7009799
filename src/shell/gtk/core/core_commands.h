// The shell's core modules on the command bridge: app, event, image, path,
// resources, webview and window. Menus and tray icons are not offered by
// this shell; their commands answer "not found". Every command runs on the
// main thread and answers at once.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "shell/shell.h"

namespace shell::gtk {
class AppCore;
class GtkWindowHandle;
}  // namespace shell::gtk

namespace shell::gtk::core {

using Args = std::variant<Json, std::vector<std::uint8_t>>;
using Answer = std::optional<Result<Json>>;  // nothing: no such command

// Answers the call through `respond` exactly once.
void handle(AppCore& app, GtkWindowHandle& caller, const std::string& module,
            const std::string& command, const Args& args,
            const std::function<void(Result<Json>)>& respond);

// The modules; each answers nothing for a command it does not have.
Answer app_command(AppCore& app, const std::string& command, const Json& args);
Answer event_command(AppCore& app, GtkWindowHandle& caller, const std::string& command,
                     const Json& args);
Answer image_command(AppCore& app, const std::string& command, const Args& args);
Answer path_command(AppCore& app, const std::string& command, const Json& args);
Answer webview_command(AppCore& app, GtkWindowHandle& caller, const std::string& command,
                       const Json& args);
Answer window_command(AppCore& app, GtkWindowHandle& caller, const std::string& command,
                      const Json& args);

// Argument helpers: a member of the arguments object of the given type, or
// the error text naming it.
Result<std::string> string_arg(const Json& args, const char* name);
std::optional<std::string> optional_string_arg(const Json& args, const char* name);
Result<std::uint64_t> number_arg(const Json& args, const char* name);

}  // namespace shell::gtk::core

// The app's handler on the command bridge: the six commands of the start
// page, their arguments and their answers.
#pragma once

#include <string>

#include "shell/shell.h"

namespace app {

// The answer of the command "app_info".
struct AppInfo {
  std::string platform;
  std::string version;
};

shell::Json to_json(const AppInfo& info);

// Answers whether the command is one of the app's; a handled request is
// answered through its responder exactly once (by a background task for
// "remember_installation"), an unhandled one is left untouched.
bool dispatch(shell::App& app, shell::CommandRequest& request);

}  // namespace app

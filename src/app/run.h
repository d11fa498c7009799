// Start-up: registering the app's services, state, menu, command dispatcher
// and setup step with the shell, assembling the built-in configuration on a
// thread of its own, then handing the main thread to the shell's event loop.
#pragma once

#include "common/result.h"
#include "shell/shell.h"

namespace app {

// The whole start-up. Answers the exit status; start-up failures write their
// message to standard error and answer 101.
int start(shell::BuildShell build_shell);

// start(), then ends the process with its status.
[[noreturn]] void run(shell::BuildShell build_shell);

// The setup step, once the event loop is ready: the store, the page-script
// text, the window "main", app links and the silent update check.
common::Result<void> setup(shell::App& app);

}  // namespace app

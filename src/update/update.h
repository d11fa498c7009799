// The update check: silent once at start-up, interactive from the menu. With
// automatic updates switched off at build time it only says so when asked;
// with them on it offers a newer release and downloads, installs and restarts.
#pragma once

#include "shell/shell.h"
#include "update/service.h"

namespace update {

// Whether automatic updates are set up in this build. Off in the delivered
// build, which contains no update service.
inline constexpr bool CONFIGURED = false;

// Runs one check to its end on the calling worker thread (dialogs block it
// until they are closed). Reports nothing outward. Start it as a background
// task and never wait for it.
void check(shell::App& app, bool interactive);

// The check with the switch and the service given: `check` passes CONFIGURED
// and no service. With the switch on, a missing service counts as a failed
// check.
void check_with(shell::App& app, bool interactive, bool configured, UpdateService* service);

}  // namespace update

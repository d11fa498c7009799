// Building the GTK shell from what start-up registered and the built-in
// configuration.
#pragma once

#include <memory>

#include "common/result.h"
#include "config/config.h"
#include "shell/shell.h"

namespace shell::gtk {

// Must be called on the thread that will run the event loop. Starts the
// registered services, calls the menu factory once and renders its menu; a
// failure of any of these (or a state registered twice) fails the build.
common::Result<std::unique_ptr<shell::Shell>> build(shell::Builder&& builder,
                                                    config::Config&& config);

}  // namespace shell::gtk

// WebKit's and GLib's errors of a failed load in the app's terms.
#pragma once

#include <glib.h>

#include "shell/shell.h"

namespace shell::gtk {

// The kind of failure an error of WebKit's load-failed signal stands for.
LoadError load_error_of(const GError* error);

}  // namespace shell::gtk

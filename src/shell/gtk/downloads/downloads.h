// Downloads of the network session, reported to the download hook of the
// window whose view started them: once when the destination is decided and
// once when the download has ended; shown in that window's download bar
// meanwhile; cancelled when the app quits.
#pragma once

#include "shell/gtk/application/app_core.h"

namespace shell::gtk {

// Main thread, once the web data exists.
void watch_downloads(AppCore& app);

}  // namespace shell::gtk

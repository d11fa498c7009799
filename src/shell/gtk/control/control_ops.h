// The operations of the test control channel, one JSON request each:
//   {"op":"eval","window":"main","script":"..."}  the script runs as the body
//       of an async function in the page; answers {"ok":true,"value":...}
//   {"op":"windows"}    labels, titles, sizes and state flags of the windows
//   {"op":"zoom","window":"main"}   the view's zoom level
//   {"op":"loading","window":"main"}  whether the view is loading a page; once
//       it answers false, the page-load hooks of the last load have run
//   {"op":"downloads","window":"main"}  the rows of the window's download
//       bar as they read: title, detail, failed, button labels
//   {"op":"menu","id":"zoom-in"}    a menu event as if the item were chosen
//   {"op":"menubar"}    the rendered menu bar's labels
//   {"op":"trust-certificate","host":"127.0.0.1","pem":"..."}  the network
//       session accepts this self-signed certificate for the host
//   {"op":"quit"}
//   and the widget operations of widget_ops.h and the page operations of
//   page_ops.h
//   {"op":"first_answer"}  the CLOCK_MONOTONIC time in nanoseconds at which
//       the first answer of the app's command handler was handed to the
//       page, or null while there is none (the start-up benchmark)
// Every answer has "ok"; a failed one carries "error". Main thread.
#pragma once

#include <functional>

#include "shell/shell.h"

namespace shell::gtk {
class AppCore;
}

namespace shell::gtk::control {

void run_op(AppCore& app, const Json& request, std::function<void(Json)> reply);

// Wraps the app's command handler so that "first_answer" can report when
// the first answer went out. Called once, before any window exists.
void watch_first_answer(AppCore& app);

}  // namespace shell::gtk::control

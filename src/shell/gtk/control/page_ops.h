// The control channel's operations that look at what WebKit offers a page:
//   {"op":"spelling"}   whether the spell checker is on, and the languages
//       it checks in (those it found a dictionary for)
//   {"op":"context-menu","window":"main"}   the stock actions (WebKit's
//       names, "spelling-guess" for instance) of the context menu the
//       window's view showed last, which is then forgotten; null while
//       there is none. The first request starts watching the view.
// Main thread.
#pragma once

#include <functional>
#include <string>

#include "shell/shell.h"

namespace shell::gtk {
class AppCore;
}

namespace shell::gtk::control {

// Answers the request and returns true when the operation is one of these.
bool run_page_op(AppCore& app, const std::string& op, const Json& request,
                 const std::function<void(Json)>& reply);

}  // namespace shell::gtk::control

// What can be read about a window at a moment: for the window queries of the
// core module and for the test control channel. Main thread.
#pragma once

#include <string>

#include "shell/shell.h"

namespace shell::gtk {

class GtkWindowHandle;

struct WindowFacts {
  std::string label;
  std::string title;
  Size outer;  // the whole window, logical pixels
  Size inner;  // the webview, logical pixels
  double scale = 1;
  bool visible = false;
  bool focused = false;
  bool minimized = false;
  bool maximized = false;
  bool fullscreen = false;
};

WindowFacts window_facts(GtkWindowHandle& window);

}  // namespace shell::gtk

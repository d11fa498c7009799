// Finding in and printing the page of the focused window.
#include "shell/gtk/actions/page_actions.h"

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include "shell/gtk/application/app_core.h"
#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/window/error_page.h"
#include "shell/gtk/window/window.h"

namespace shell::gtk {
namespace {

std::shared_ptr<GtkWindowHandle> focused_window(gpointer data) {
  auto window = static_cast<AppCore*>(data)->active_window();
  if (window && !window->open()) return nullptr;
  return window;
}

void on_find(GSimpleAction*, GVariant*, gpointer data) {
  // The error page's texts are the window's own, over a blank page.
  if (auto window = focused_window(data); window && !error_page_shown(*window))
    window->find_bar().open();
}

// WebKit's print operation with GTK's print dialog, which it runs until the
// person closes it; printing itself goes on after that, and the operation
// holds on to itself until it has. Not for the error page's blank page.
void on_print(GSimpleAction*, GVariant*, gpointer data) {
  auto window = focused_window(data);
  if (!window || error_page_shown(*window)) return;
  auto operation =
      GObjectPtr<WebKitPrintOperation>::adopt(webkit_print_operation_new(window->view()));
  webkit_print_operation_run_dialog(operation.get(), window->gtk_window());
}

const GActionEntry ACTIONS[] = {
    {"find", on_find, nullptr, nullptr, nullptr, {}},
    {"print", on_print, nullptr, nullptr, nullptr, {}},
};

}  // namespace

void add_page_actions(AppCore& app) {
  g_action_map_add_action_entries(G_ACTION_MAP(app.application()), ACTIONS, G_N_ELEMENTS(ACTIONS),
                                  &app);
}

}  // namespace shell::gtk

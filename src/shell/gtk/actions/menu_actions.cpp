// The actions behind the menu bar: custom items report their id to the
// menu listeners; standard items act on the active window and its view.
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include "shell/gtk/actions/about_dialog.h"
#include "shell/gtk/actions/menu_actions.h"
#include "shell/gtk/application/app_core.h"
#include "shell/gtk/menu/menubar.h"
#include "shell/gtk/window/window.h"

namespace shell::gtk {
namespace {

// The user data is the AppCore that add_menu_actions passes for every entry. AppCore is never
// destroyed, so this pointer stays valid for as long as the actions can fire.
AppCore& core(gpointer data) { return *static_cast<AppCore*>(data); }

GtkWindow* active_gtk_window(AppCore& app) {
  return gtk_application_get_active_window(app.application());
}

// The target is the string parameter declared as "s" for "menu-item", so it holds the chosen
// custom item's id, which goes to every menu listener.
void on_menu_item(GSimpleAction*, GVariant* target, gpointer data) {
  core(data).deliver_menu_event(g_variant_get_string(target, nullptr));
}

void on_about(GSimpleAction*, GVariant*, gpointer data) { show_about(core(data)); }

void on_quit(GSimpleAction*, GVariant*, gpointer data) {
  g_application_quit(G_APPLICATION(core(data).application()));
}

// One handler per window function serves several entries. It does nothing when GTK has no active
// window.
template <void (*Act)(GtkWindow*)>
void on_window_action(GSimpleAction*, GVariant*, gpointer data) {
  if (GtkWindow* window = active_gtk_window(core(data))) Act(window);
}

void toggle_fullscreen(GtkWindow* window) {
  if (gtk_window_is_fullscreen(window))
    gtk_window_unfullscreen(window);
  else
    gtk_window_fullscreen(window);
}

void toggle_maximize(GtkWindow* window) {
  if (gtk_window_is_maximized(window))
    gtk_window_unmaximize(window);
  else
    gtk_window_maximize(window);
}

// Runs the WebKit editing command only when the active window is one of ours and still open;
// otherwise the item does nothing.
template <const char* Command>
void on_editing(GSimpleAction*, GVariant*, gpointer data) {
  auto window = core(data).active_window();
  if (window && window->open()) webkit_web_view_execute_editing_command(window->view(), Command);
}

// A string literal cannot be a template argument, but these named constexpr arrays can, so each
// editing command gets its own array here.
constexpr char UNDO[] = WEBKIT_EDITING_COMMAND_UNDO;
constexpr char REDO[] = WEBKIT_EDITING_COMMAND_REDO;
constexpr char CUT[] = WEBKIT_EDITING_COMMAND_CUT;
constexpr char COPY[] = WEBKIT_EDITING_COMMAND_COPY;
constexpr char PASTE[] = WEBKIT_EDITING_COMMAND_PASTE;
constexpr char SELECT_ALL[] = WEBKIT_EDITING_COMMAND_SELECT_ALL;

// Only "menu-item" takes a parameter. "hide" and "minimize" both minimize the active window.
const GActionEntry ACTIONS[] = {
    {"menu-item", on_menu_item, "s", nullptr, nullptr, {}},
    {"about", on_about, nullptr, nullptr, nullptr, {}},
    {"hide", on_window_action<gtk_window_minimize>, nullptr, nullptr, nullptr, {}},
    {"quit", on_quit, nullptr, nullptr, nullptr, {}},
    {"close-window", on_window_action<gtk_window_close>, nullptr, nullptr, nullptr, {}},
    {"undo", on_editing<UNDO>, nullptr, nullptr, nullptr, {}},
    {"redo", on_editing<REDO>, nullptr, nullptr, nullptr, {}},
    {"cut", on_editing<CUT>, nullptr, nullptr, nullptr, {}},
    {"copy", on_editing<COPY>, nullptr, nullptr, nullptr, {}},
    {"paste", on_editing<PASTE>, nullptr, nullptr, nullptr, {}},
    {"select-all", on_editing<SELECT_ALL>, nullptr, nullptr, nullptr, {}},
    {"fullscreen", on_window_action<toggle_fullscreen>, nullptr, nullptr, nullptr, {}},
    {"minimize", on_window_action<gtk_window_minimize>, nullptr, nullptr, nullptr, {}},
    {"maximize", on_window_action<toggle_maximize>, nullptr, nullptr, nullptr, {}},
};

}  // namespace

void add_menu_actions(AppCore& app) {
  GActionMap* actions = G_ACTION_MAP(app.application());
  // Each entry gets &app as its user data.
  g_action_map_add_action_entries(actions, ACTIONS, G_N_ELEMENTS(ACTIONS), &app);
  // Disabled items point at an action that is never enabled.
  GSimpleAction* inert = g_simple_action_new("inert", nullptr);
  g_simple_action_set_enabled(inert, FALSE);
  g_action_map_add_action(actions, G_ACTION(inert));
  // The action map holds its own reference, so dropping ours leaves the action registered.
  g_object_unref(inert);
}

void install_menu(AppCore& app) {
  const RenderedMenu& menu = app.menu();
  // Without a model, neither the menu bar nor any accelerator is set.
  if (!menu.model) return;
  gtk_application_set_menubar(app.application(), G_MENU_MODEL(menu.model.get()));
  for (const auto& [action, accelerators] : menu.accelerators) {
    // GTK wants a null-terminated array of C strings. These point into the menu's own strings,
    // which live in AppCore beyond the call.
    std::vector<const char*> names;
    for (const auto& name : accelerators) names.push_back(name.c_str());
    names.push_back(nullptr);
    gtk_application_set_accels_for_action(app.application(), action.c_str(), names.data());
  }
}

}  // namespace shell::gtk

// Following the window's focus widget and putting it back into the content.
#include "shell/gtk/window/focus_keeper.h"

namespace shell::gtk {
namespace {

// A menu of the menu bar, or the page's context menu, is in use.
bool in_menu(GtkWidget* widget) { return gtk_widget_get_ancestor(widget, GTK_TYPE_POPOVER); }

// A menu outside the content shows, or is about to: it takes the focus as
// it appears.
bool menu_showing(GtkWidget* widget, GtkWidget* content) {
  for (GtkWidget* child = gtk_widget_get_first_child(widget); child;
       child = gtk_widget_get_next_sibling(child)) {
    if (child == content) continue;
    if (GTK_IS_POPOVER(child) && gtk_widget_get_visible(child)) return true;
    if (menu_showing(child, content)) return true;
  }
  return false;
}

void on_focus_widget(GtkWindow*, GParamSpec*, gpointer data) {
  static_cast<FocusKeeper*>(data)->focus_moved();
}

gboolean on_idle(gpointer data) {
  static_cast<FocusKeeper*>(data)->restore();
  return G_SOURCE_REMOVE;
}

}  // namespace

FocusKeeper::FocusKeeper(GtkWindow* window, GtkWidget* content, GtkWidget* page)
    : window_(window),
      content_(GObjectPtr<GtkWidget>::retain(content)),
      page_(GObjectPtr<GtkWidget>::retain(page)) {
  g_weak_ref_init(&last_, nullptr);
  g_signal_connect(window_, "notify::focus-widget", G_CALLBACK(on_focus_widget), this);
}

FocusKeeper::~FocusKeeper() {
  g_signal_handlers_disconnect_by_data(window_, this);
  if (pending_) g_source_remove(pending_);
  g_weak_ref_clear(&last_);
}

void FocusKeeper::focus_moved() {
  GtkWidget* focus = gtk_window_get_focus(window_);
  if (focus && in_menu(focus)) return;
  if (focus && gtk_widget_is_ancestor(focus, content_.get())) {
    g_weak_ref_set(&last_, focus);
    return;
  }
  // Nowhere, or on the menu bar: once GTK is done moving it (from one menu
  // to the next, say), the focus goes back.
  if (!pending_) pending_ = g_idle_add(on_idle, this);
}

void FocusKeeper::restore() {
  pending_ = 0;
  GtkWidget* focus = gtk_window_get_focus(window_);
  if (focus && (in_menu(focus) || gtk_widget_is_ancestor(focus, content_.get()))) return;
  if (menu_showing(GTK_WIDGET(window_), content_.get())) return;
  auto last = GObjectPtr<GtkWidget>::adopt(static_cast<GtkWidget*>(g_weak_ref_get(&last_)));
  const bool usable = last && gtk_widget_get_mapped(last.get()) &&
                      gtk_widget_is_ancestor(last.get(), content_.get());
  gtk_widget_grab_focus(usable ? last.get() : page_.get());
}

}  // namespace shell::gtk

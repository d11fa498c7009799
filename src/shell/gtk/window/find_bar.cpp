// The find bar's widgets and its conversation with the find controller.
#include "shell/gtk/window/find_bar.h"

#include <string>

namespace shell::gtk {
namespace {

constexpr guint32 OPTIONS = WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND;
// WebKit reports no count at all (G_MAXUINT) when there are more matches
// than it is asked to look for, so it is asked for all of them.
constexpr guint MATCHES_COUNTED = G_MAXUINT - 1;

// Each handler's data is the FindBar given at connection time; it stays valid because the
// destructor disconnects every handler that carries this pointer.
FindBar& bar(gpointer data) { return *static_cast<FindBar*>(data); }

void on_search_changed(GtkSearchEntry*, gpointer data) { bar(data).search(); }
void on_next(GtkSearchEntry*, gpointer data) { bar(data).step(FindCount::Step::next); }
void on_previous(GtkSearchEntry*, gpointer data) { bar(data).step(FindCount::Step::previous); }
void on_stop(GtkSearchEntry*, gpointer data) { bar(data).close(); }
// The total is the number of all matches on the page when the request was a search, because
// MATCHES_COUNTED asks for all of them; FindCount decides what a step's answer means.
void on_found(WebKitFindController*, guint total, gpointer data) {
  bar(data).answered(true, total);
}
void on_not_found(WebKitFindController*, gpointer data) { bar(data).answered(false, 0); }
// Only the commit counts as a page change: until then the old page is still shown and its matches
// stay valid.
void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event == WEBKIT_LOAD_COMMITTED) bar(data).page_changed();
}

// Shift+Enter: the field's own Enter ("activate") takes no modifier.
gboolean on_key(GtkEventControllerKey*, guint key, guint, GdkModifierType state, gpointer data) {
  // The mask drops lock modifiers such as Caps Lock, so only exactly Shift qualifies;
  // Control+Shift+Enter is left to the field.
  const bool enter = key == GDK_KEY_Return || key == GDK_KEY_KP_Enter || key == GDK_KEY_ISO_Enter;
  // TRUE stops the key here, so the field's own activate does not also go to the next match.
  if (!enter || (state & gtk_accelerator_get_default_mod_mask()) != GDK_SHIFT_MASK) return FALSE;
  bar(data).step(FindCount::Step::previous);
  return TRUE;
}

}  // namespace

FindBar::FindBar(GtkBox* top_bars, WebKitWebView* view)
    : view_(view),
      finder_(webkit_web_view_get_find_controller(view)),
      bar_(GObjectPtr<GtkWidget>::retain_sink(gtk_search_bar_new())),
      field_(GObjectPtr<GtkWidget>::retain_sink(gtk_search_entry_new())),
      count_(GObjectPtr<GtkWidget>::retain_sink(gtk_label_new(nullptr))) {
  // The bar, field and label are held by the FindBar; the row is owned by the search bar once it
  // is set as its child.
  GtkWidget* field = field_.get();
  g_object_set(field, "placeholder-text", "Auf der Seite suchen", nullptr);
  gtk_widget_set_size_request(field, 280, -1);
  gtk_widget_add_css_class(count_.get(), "dim-label");
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_box_append(GTK_BOX(row), field);
  gtk_box_append(GTK_BOX(row), count_.get());
  gtk_search_bar_set_child(GTK_SEARCH_BAR(bar_.get()), row);
  gtk_box_append(top_bars, bar_.get());

  g_signal_connect(field, "search-changed", G_CALLBACK(on_search_changed), this);
  g_signal_connect(field, "activate", G_CALLBACK(on_next), this);
  g_signal_connect(field, "next-match", G_CALLBACK(on_next), this);
  g_signal_connect(field, "previous-match", G_CALLBACK(on_previous), this);
  g_signal_connect(field, "stop-search", G_CALLBACK(on_stop), this);
  keys_ = gtk_event_controller_key_new();
  // Capture phase lets on_key see Shift+Enter before the entry handles Enter as activate.
  gtk_event_controller_set_propagation_phase(keys_, GTK_PHASE_CAPTURE);
  g_signal_connect(keys_, "key-pressed", G_CALLBACK(on_key), this);
  // The field owns the controller from here on; keys_ stays valid while field_ keeps the field
  // alive.
  gtk_widget_add_controller(field, keys_);
  g_signal_connect(finder_, "found-text", G_CALLBACK(on_found), this);
  g_signal_connect(finder_, "failed-to-find-text", G_CALLBACK(on_not_found), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
}

FindBar::~FindBar() {
  // Disconnecting everything bound to this prevents a late answer, commit or key from calling into
  // a destroyed bar.
  g_signal_handlers_disconnect_by_data(finder_, this);
  g_signal_handlers_disconnect_by_data(view_, this);
  g_signal_handlers_disconnect_by_data(field_.get(), this);
  g_signal_handlers_disconnect_by_data(keys_, this);
}

void FindBar::open() {
  // Reopening a bar that is already open only refocuses and selects the text; it does not reset a
  // count the person has stepped through.
  const bool was_open = gtk_search_bar_get_search_mode(GTK_SEARCH_BAR(bar_.get()));
  gtk_search_bar_set_search_mode(GTK_SEARCH_BAR(bar_.get()), TRUE);
  gtk_widget_grab_focus(field_.get());
  // Selecting the whole text means the next keystroke replaces it.
  gtk_editable_select_region(GTK_EDITABLE(field_.get()), 0, -1);
  if (!was_open) search();
}

bool FindBar::is_open() const { return gtk_search_bar_get_search_mode(GTK_SEARCH_BAR(bar_.get())); }

void FindBar::close() {
  gtk_search_bar_set_search_mode(GTK_SEARCH_BAR(bar_.get()), FALSE);
  // Finishing the search takes the highlight off the page; clearing the count also voids answers
  // still on their way, so they cannot bring a count back.
  webkit_find_controller_search_finish(finder_);
  matches_.clear();
  show_count();
  gtk_widget_grab_focus(GTK_WIDGET(view_));
}

void FindBar::search() {
  // A search of the page now shown makes a later step valid again.
  new_page_ = false;
  const char* text = gtk_editable_get_text(GTK_EDITABLE(field_.get()));
  if (!text || !*text) {
    webkit_find_controller_search_finish(finder_);
    matches_.clear();
  } else {
    // The request is recorded before WebKit is asked, so its answer pairs with it in order.
    matches_.asked(FindCount::Step::search);
    webkit_find_controller_search(finder_, text, OPTIONS, MATCHES_COUNTED);
  }
  show_count();
}

void FindBar::step(FindCount::Step step) {
  const char* text = gtk_editable_get_text(GTK_EDITABLE(field_.get()));
  if (!text || !*text) return;
  // The matches counted were those of the page before: the step starts
  // over with a search of the page now shown.
  if (new_page_) {
    search();
    return;
  }
  matches_.asked(step);
  if (step == FindCount::Step::previous)
    webkit_find_controller_search_previous(finder_);
  else
    webkit_find_controller_search_next(finder_);
}

// Answers arrive in the order of the requests; FindCount pairs each one with its oldest pending
// request.
void FindBar::answered(bool found, unsigned total) {
  if (found)
    matches_.found(total);
  else
    matches_.not_found();
  show_count();
}

void FindBar::page_changed() {
  // The highlight and the selection went with the old page; what is
  // still to come of the old search answers for it.
  matches_.clear();
  new_page_ = true;
  show_count();
}

void FindBar::show_count() { gtk_label_set_text(GTK_LABEL(count_.get()), matches_.text().c_str()); }

}  // namespace shell::gtk

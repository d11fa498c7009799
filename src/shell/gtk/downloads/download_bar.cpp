// The download bar: a box in the window's bottom bars with a separator and
// one row per download. The bar keeps its rows (and a reference to each
// row's download, so that "Abbrechen" can still reach it) and is freed with
// its box: when its last row goes, or with the window.
#include "shell/gtk/downloads/download_bar.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "shell/gtk/application/app_core.h"
#include "shell/gtk/gobject_ptr.h"

namespace shell::gtk {
namespace {

// GObject data links widgets back to C++ state: the bar's box holds its Bar and frees it with the
// box, a row's widget holds its Row, and each button holds its action as an int.
constexpr const char* BAR_KEY = "shell-download-bar";
constexpr const char* ROW_KEY = "shell-download-row";
constexpr const char* ACTION_KEY = "shell-download-action";

struct Bar;

// One row per download, owned by its Bar through a unique_ptr so its address stays fixed; the
// widget's ROW_KEY data and a pending leave timer both point at it, which is why copying is
// deleted.
struct Row {
  Row(Bar& bar, GObjectPtr<WebKitDownload> download) : bar(bar), download(std::move(download)) {}
  Row(const Row&) = delete;
  Row& operator=(const Row&) = delete;
  // Without this, a pending timer would fire on_leave with a freed Row.
  ~Row() {
    if (leave_timer) g_source_remove(leave_timer);
  }

  Bar& bar;
  GObjectPtr<WebKitDownload> download;
  std::filesystem::path file;
  GtkWidget* widget = nullptr;  // owned by the bar's box
  GtkLabel* title = nullptr;
  GtkLabel* detail = nullptr;
  GtkBox* buttons = nullptr;
  // The buttons last built, compared with new ones so that set_buttons rebuilds only on a change.
  std::vector<DownloadRow::Button> shown_buttons;
  bool failed = false;
  // GLib source id of the pending removal; 0 means none is scheduled.
  guint leave_timer = 0;
};

struct Bar {
  // Weak, so focus return and "show in folder" are skipped once the window is gone.
  std::weak_ptr<GtkWindowHandle> window;
  GtkBox* parent = nullptr;  // the window's bottom bars
  GtkBox* box = nullptr;     // owns this bar
  std::vector<std::unique_ptr<Row>> rows = {};
};

// Scans the bottom bars' children for the one carrying BAR_KEY; null when the window has no bottom
// bars or no bar yet.
Bar* find_bar(GtkWindowHandle& window) {
  if (!window.bottom_bars()) return nullptr;
  for (GtkWidget* child = gtk_widget_get_first_child(GTK_WIDGET(window.bottom_bars())); child;
       child = gtk_widget_get_next_sibling(child))
    if (auto* bar = static_cast<Bar*>(g_object_get_data(G_OBJECT(child), BAR_KEY))) return bar;
  return nullptr;
}

Bar& make_bar(GtkWindowHandle& window) {
  auto* bar = new Bar{window.weak_from_this(), window.bottom_bars()};
  bar->box = GTK_BOX(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0));
  gtk_widget_add_css_class(GTK_WIDGET(bar->box), "download-bar");
  gtk_box_append(bar->box, gtk_separator_new(GTK_ORIENTATION_HORIZONTAL));
  // From here the box owns the Bar: destroying the box runs this notify and deletes it.
  g_object_set_data_full(G_OBJECT(bar->box), BAR_KEY, bar,
                         [](gpointer data) { delete static_cast<Bar*>(data); });
  gtk_box_append(bar->parent, GTK_WIDGET(bar->box));
  return *bar;
}

// Matches by download pointer; show_download_row looks a row up before making one, so each
// download has at most one row per bar.
Row* find_row(Bar& bar, WebKitDownload* download) {
  for (auto& row : bar.rows)
    if (row->download.get() == download) return row.get();
  return nullptr;
}

bool holds_focus(GtkWidget* widget) {
  GtkRoot* root = gtk_widget_get_root(widget);
  GtkWidget* focus = root ? gtk_root_get_focus(root) : nullptr;
  // True when focus is on the widget itself or on anything inside it.
  return focus && (focus == widget || gtk_widget_is_ancestor(focus, widget));
}

// Removes the row. A person who had moved the keyboard there gets it back
// on the page instead of on nothing. With the last row the bar goes, and
// with its box this Bar.
void remove_row(Row& row) {
  // Copied first, because the Row is destroyed below and must not be touched afterwards.
  Bar& bar = row.bar;
  GtkWidget* widget = row.widget;
  if (holds_focus(widget))
    if (auto window = bar.window.lock(); window && window->open())
      gtk_widget_grab_focus(GTK_WIDGET(window->view()));
  // Cleared first, so a click still reaching this widget finds no row in on_button and does
  // nothing.
  g_object_set_data(G_OBJECT(widget), ROW_KEY, nullptr);
  // Destroys the Row, and with it any pending leave timer.
  std::erase_if(bar.rows, [&](const auto& each) { return each.get() == &row; });
  gtk_box_remove(bar.box, widget);
  // Removing the box destroys it, which deletes the Bar; nothing may use bar after this line.
  if (bar.rows.empty()) gtk_box_remove(bar.parent, GTK_WIDGET(bar.box));
}

gboolean on_leave(gpointer data) {
  auto& row = *static_cast<Row*>(data);
  // Zeroed before remove_row, so the Row's destructor does not remove the source that is just
  // finishing; returning G_SOURCE_REMOVE ends it.
  row.leave_timer = 0;
  remove_row(row);
  return G_SOURCE_REMOVE;
}

void on_button(GtkButton* button, gpointer) {
  // Walks up to the nearest ancestor with ROW_KEY; a button sits in row.buttons inside row.widget,
  // so normally two steps.
  GtkWidget* row_widget = gtk_widget_get_parent(GTK_WIDGET(button));
  while (row_widget && !g_object_get_data(G_OBJECT(row_widget), ROW_KEY))
    row_widget = gtk_widget_get_parent(row_widget);
  if (!row_widget) return;  // the row has gone
  auto& row = *static_cast<Row*>(g_object_get_data(G_OBJECT(row_widget), ROW_KEY));
  // The action set_buttons stored as a pointer-sized int, turned back into the enum.
  const auto action = static_cast<DownloadRow::Action>(
      GPOINTER_TO_INT(g_object_get_data(G_OBJECT(button), ACTION_KEY)));
  switch (action) {
    case DownloadRow::Action::cancel:
      // The row goes when the download reports that it was cancelled.
      webkit_download_cancel(row.download.get());
      return;
    case DownloadRow::Action::show_in_folder:
      // Selects the file last passed to show_download_row, and only while the window exists.
      if (auto window = row.bar.window.lock()) window->app().show_in_folder(row.file);
      return;
    case DownloadRow::Action::close:
      remove_row(row);
      return;
  }
}

GtkLabel* start_aligned_label() {
  auto* label = GTK_LABEL(gtk_label_new(nullptr));
  gtk_label_set_xalign(label, 0);
  return label;
}

Row& make_row(Bar& bar, WebKitDownload* download) {
  // The Row is owned by the bar before its widgets exist; retaining the download keeps it
  // reachable for "Abbrechen".
  auto& row = *bar.rows.emplace_back(
      std::make_unique<Row>(bar, GObjectPtr<WebKitDownload>::retain(download)));
  row.widget = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_widget_add_css_class(row.widget, "download");
  gtk_widget_set_margin_start(row.widget, 12);
  gtk_widget_set_margin_end(row.widget, 12);
  gtk_widget_set_margin_top(row.widget, 6);
  gtk_widget_set_margin_bottom(row.widget, 6);

  // The texts take what the buttons leave: the name is shortened in its
  // middle (keeping its extension) and the line below wraps, so that the
  // row fits the narrowest window.
  GtkWidget* texts = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_widget_set_hexpand(texts, TRUE);
  gtk_widget_set_valign(texts, GTK_ALIGN_CENTER);
  row.title = start_aligned_label();
  gtk_label_set_ellipsize(row.title, PANGO_ELLIPSIZE_MIDDLE);
  gtk_label_set_single_line_mode(row.title, TRUE);
  row.detail = start_aligned_label();
  gtk_label_set_wrap(row.detail, TRUE);
  gtk_label_set_wrap_mode(row.detail, PANGO_WRAP_WORD_CHAR);
  gtk_box_append(GTK_BOX(texts), GTK_WIDGET(row.title));
  gtk_box_append(GTK_BOX(texts), GTK_WIDGET(row.detail));

  row.buttons = GTK_BOX(gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6));
  gtk_widget_set_valign(GTK_WIDGET(row.buttons), GTK_ALIGN_CENTER);
  gtk_box_append(GTK_BOX(row.widget), texts);
  gtk_box_append(GTK_BOX(row.widget), GTK_WIDGET(row.buttons));
  // The back-link that on_button and remove_row rely on.
  g_object_set_data(G_OBJECT(row.widget), ROW_KEY, &row);
  gtk_box_append(bar.box, row.widget);
  return row;
}

bool same_buttons(const std::vector<DownloadRow::Button>& a,
                  const std::vector<DownloadRow::Button>& b) {
  // With both ranges given, lists of different length count as different; only labels and actions
  // are compared.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
    return x.label == y.label && x.action == y.action;
  });
}

void set_buttons(Row& row, const std::vector<DownloadRow::Button>& buttons) {
  // Also rebuilds when the box is empty, which for a new row with no buttons does nothing.
  if (same_buttons(row.shown_buttons, buttons) &&
      gtk_widget_get_first_child(GTK_WIDGET(row.buttons)))
    return;
  // A person whose keyboard was on the old buttons stays on the row.
  const bool focused = holds_focus(GTK_WIDGET(row.buttons));
  while (GtkWidget* child = gtk_widget_get_first_child(GTK_WIDGET(row.buttons)))
    gtk_box_remove(row.buttons, child);
  for (const auto& each : buttons) {
    GtkWidget* button = gtk_button_new_with_label(each.label.c_str());
    // A click leaves the keyboard where it was, on the page.
    gtk_widget_set_focus_on_click(button, FALSE);
    // The enum is stored in the data pointer itself, so nothing needs freeing.
    g_object_set_data(G_OBJECT(button), ACTION_KEY, GINT_TO_POINTER(static_cast<int>(each.action)));
    g_signal_connect(button, "clicked", G_CALLBACK(on_button), nullptr);
    gtk_box_append(row.buttons, button);
  }
  row.shown_buttons = buttons;
  GtkWidget* first = gtk_widget_get_first_child(GTK_WIDGET(row.buttons));
  // Focus moves to the new first button only if it was on the old ones; with no new buttons GTK
  // decides where it lands.
  if (focused && first) gtk_widget_grab_focus(first);
}

// A failed row shows its title as an error and its detail at full contrast instead of dimmed;
// success reverses both. Adding or removing a class twice changes nothing.
void set_failed(Row& row, bool failed) {
  row.failed = failed;
  if (failed) {
    gtk_widget_add_css_class(GTK_WIDGET(row.title), "error");
    gtk_widget_remove_css_class(GTK_WIDGET(row.detail), "dim-label");
  } else {
    gtk_widget_remove_css_class(GTK_WIDGET(row.title), "error");
    gtk_widget_add_css_class(GTK_WIDGET(row.detail), "dim-label");
  }
}

// No delay cancels a pending removal; a delay starts one only if none is pending, so repeated
// updates do not restart it. Example: leaves_after of 5000 ms shown at 0 s and again at 2 s, the
// row still leaves at 5 s.
void set_leaving(Row& row, const std::optional<std::chrono::milliseconds>& after) {
  if (!after) {
    if (row.leave_timer) g_source_remove(row.leave_timer);
    row.leave_timer = 0;
  } else if (!row.leave_timer) {
    row.leave_timer = g_timeout_add(static_cast<guint>(after->count()), on_leave, &row);
  }
}

std::string text_of(GtkLabel* label) { return gtk_label_get_text(label); }

}  // namespace

// Reuses or creates the bar and the row, then overwrites every shown field, so repeated calls
// update one row in place; new rows go at the end.
void show_download_row(GtkWindowHandle& window, WebKitDownload* download, const DownloadRow& row,
                       const std::filesystem::path& file) {
  // A closed window gets no bar; the call returns quietly.
  if (!window.open()) return;
  Bar* bar = find_bar(window);
  if (!bar) bar = &make_bar(window);
  Row* shown = find_row(*bar, download);
  if (!shown) shown = &make_row(*bar, download);
  shown->file = file;
  gtk_label_set_text(shown->title, row.title.c_str());
  gtk_label_set_text(shown->detail, row.detail.c_str());
  set_failed(*shown, row.failed);
  set_buttons(*shown, row.buttons);
  set_leaving(*shown, row.leaves_after);
}

// Does nothing when the window is closed, has no bar, or the download has no row.
void remove_download_row(GtkWindowHandle& window, WebKitDownload* download) {
  if (!window.open()) return;
  if (Bar* bar = find_bar(window))
    if (Row* row = find_row(*bar, download)) remove_row(*row);
}

// Reads titles, details and button labels back from the widgets, so the result is what is on
// screen; empty when the window is closed or has no bar.
std::vector<ShownDownloadRow> shown_download_rows(GtkWindowHandle& window) {
  std::vector<ShownDownloadRow> shown;
  if (!window.open()) return shown;
  Bar* bar = find_bar(window);
  if (!bar) return shown;
  for (const auto& row : bar->rows) {
    ShownDownloadRow entry{text_of(row->title), text_of(row->detail), row->failed, {}};
    for (GtkWidget* button = gtk_widget_get_first_child(GTK_WIDGET(row->buttons)); button;
         button = gtk_widget_get_next_sibling(button))
      entry.buttons.push_back(gtk_button_get_label(GTK_BUTTON(button)));
    shown.push_back(std::move(entry));
  }
  return shown;
}

}  // namespace shell::gtk

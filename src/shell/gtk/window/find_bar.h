// The find bar above a window's page: a search field whose text WebKit's
// find controller looks for in the page (without regard to case, wrapping
// around at the ends), with the place of the selected match among all.
// Enter and Control+G go to the next match, Shift+Enter and
// Control+Shift+G to the previous one; Escape closes the bar, takes the
// highlight off the page and gives the page the focus back. When another
// page comes, the bar stays with its text but drops the old page's count,
// and the next Enter searches the new page. Main thread.
#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/window/find_count.h"

namespace shell::gtk {

class FindBar {
 public:
  // Builds the bar, hidden, into the bars above the page.
  FindBar(GtkBox* top_bars, WebKitWebView* view);
  ~FindBar();
  FindBar(const FindBar&) = delete;
  FindBar& operator=(const FindBar&) = delete;

  // Shows the bar with the focus in its field and its text selected, and
  // searches again for a text it kept.
  void open();
  void close();
  bool is_open() const;

  // The signals' ends.
  void search();
  void step(FindCount::Step step);
  void answered(bool found, unsigned total);
  // The view committed another page.
  void page_changed();

 private:
  void show_count();

  // The view and its find controller outlive the bar (the window's handle
  // holds the view); the widgets are held so that the bar can let go of
  // their signals even after the window has dropped them.
  WebKitWebView* view_;
  WebKitFindController* finder_;
  GObjectPtr<GtkWidget> bar_;
  GObjectPtr<GtkWidget> field_;
  GObjectPtr<GtkWidget> count_;
  GtkEventController* keys_ = nullptr;  // the field's
  FindCount matches_;
  // A page came after the last search.
  bool new_page_ = false;
};

}  // namespace shell::gtk

// Keeps the keyboard focus in a window's content: its page and the bars
// around it. GTK leaves the focus nowhere when a menu of the menu bar closes,
// and on a title of the menu bar once the pointer has passed over it, so
// what the person typed next went nowhere. The keeper gives the focus back
// to the widget of the content that had it last: the view, where the page
// keeps its own focused field, or the find bar's field. Main thread.
#pragma once

#include <gtk/gtk.h>

#include "shell/gtk/gobject_ptr.h"

namespace shell::gtk {

class FocusKeeper {
 public:
  // `content` holds the page and its bars; `page` takes the focus when the
  // widget that had it last is gone.
  FocusKeeper(GtkWindow* window, GtkWidget* content, GtkWidget* page);
  ~FocusKeeper();
  FocusKeeper(const FocusKeeper&) = delete;
  FocusKeeper& operator=(const FocusKeeper&) = delete;

  // The signal's and the idle source's ends.
  void focus_moved();
  void restore();

 private:
  GtkWindow* window_;  // owns the keeper's handle, which owns the keeper
  GObjectPtr<GtkWidget> content_;
  GObjectPtr<GtkWidget> page_;
  GWeakRef last_;
  guint pending_ = 0;  // the idle source that restores the focus
};

}  // namespace shell::gtk

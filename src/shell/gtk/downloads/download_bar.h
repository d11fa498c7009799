// The download bar at a window's bottom edge: one row per download, as the
// app words it (DownloadRow). The bar is there while it has rows, so the
// view gets smaller instead of being covered. Its buttons take no keyboard
// focus from the page when clicked; a person reaches them with the keyboard.
#pragma once

#include <webkit/webkit.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shell/gtk/window/window.h"
#include "shell/shell.h"

namespace shell::gtk {

// Shows the row of the download in the window's bar: a new row at the end,
// or the download's row changed. `file` is what "show in folder" selects.
// Main thread, while the window is open.
void show_download_row(GtkWindowHandle& window, WebKitDownload* download, const DownloadRow& row,
                       const std::filesystem::path& file);

// Removes the download's row, if it has one; the bar goes with its last row.
void remove_download_row(GtkWindowHandle& window, WebKitDownload* download);

// The rows as they read on screen, for the test control: title, detail,
// whether the row shows an error, and the buttons' labels.
struct ShownDownloadRow {
  std::string title;
  std::string detail;
  bool failed = false;
  std::vector<std::string> buttons;
};
std::vector<ShownDownloadRow> shown_download_rows(GtkWindowHandle& window);

}  // namespace shell::gtk

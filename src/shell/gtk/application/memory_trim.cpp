// Loading a page leaves the main process with much freed heap: GTK's first
// frames (the software renderer compiles its shaders, with large passing
// allocations), the packaged files decompressed for the start page, the
// answers of the bridge. The C library keeps such memory for later use, so
// it stays resident for the app's whole life. Trimming the heap shortly
// after a load returns it (about 13 MiB after start-up); it costs a walk of
// the free lists, a millisecond or two, and a later need is met as before.
#include "shell/gtk/application/memory_trim.h"

#include <glib.h>
#include <malloc.h>

namespace shell::gtk {
namespace {

// Long enough for the frames that follow a load to have been drawn.
constexpr guint TRIM_DELAY_MS = 1000;

gboolean on_trim(gpointer data) {
  *static_cast<guint*>(data) = 0;
  malloc_trim(0);
  return G_SOURCE_REMOVE;
}

}  // namespace

void trim_heap_soon(guint& timer) {
  if (timer != 0) g_source_remove(timer);
  timer = g_timeout_add(TRIM_DELAY_MS, on_trim, &timer);
}

}  // namespace shell::gtk

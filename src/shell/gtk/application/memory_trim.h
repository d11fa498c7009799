// Handing memory that the main process no longer uses back to the system.
#pragma once

#include <glib.h>

namespace shell::gtk {

// Returns the free pages of the process's heap to the system a moment after
// the last of a run of calls. `timer` holds the pending trim's source (0 when
// none) and must outlive it. Main thread only.
void trim_heap_soon(guint& timer);

}  // namespace shell::gtk

// Handing memory that the main process no longer uses back to the system.
#pragma once

namespace shell::gtk {

// Returns the free pages of the process's heap to the system a moment after
// the last of a run of calls. Main thread only.
void trim_heap_soon();

}  // namespace shell::gtk

// Spell checking in the pages' text fields, in the languages of the person's
// locale that have a dictionary, else German (spelling_languages.h).
#pragma once

#include "shell/gtk/web/web_data.h"

namespace shell::gtk {

// Turns spell checking on a moment after the last of a run of calls, once;
// the windows call it whenever a page has loaded. Loading a dictionary holds
// the main thread for a tenth of a second or more, which would hold up the
// pages of the start if it happened there. Main thread only.
void check_spelling_soon(WebData& data);

}  // namespace shell::gtk

// The desktop's colour-scheme preference, read from the settings portal
// (org.freedesktop.portal.Settings, key color-scheme of the namespace
// org.freedesktop.appearance) and handed to GTK as its dark preference, from
// which GTK styles the app's widgets and WebKit answers the pages'
// `prefers-color-scheme`. GTK 4.8 does not read this preference itself.
#pragma once

#include <glib.h>

#include <optional>

namespace shell::gtk {

// What a value of the portal's color-scheme key asks of GTK's dark
// preference: 1 (prefer dark) true, 2 (prefer light) false, anything else
// (0 for no preference, an unknown number, a value of another type, none)
// nothing, so that GTK's own setting stands. The value may come wrapped in
// variants, as the portal's Read method wraps it.
std::optional<bool> dark_preference(GVariant* value);

// Asks the portal for the preference without waiting for the answer, and
// follows its changes until the process ends. Without a portal nothing
// changes. Main thread, once GTK is initialised.
void follow_desktop_color_scheme();

}  // namespace shell::gtk

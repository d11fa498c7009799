// The policies of the window "main": which navigations go ahead (with the
// bookkeeping of the last and the handed-over installation), which new-window
// requests open inside the app, and what a page load does (remember the page
// in Current; hand the page script to pages of known installations).
#pragma once

#include <string>
#include <string_view>

#include "shell/shell.h"
#include "url/url.h"

namespace app {

// Decides a navigation of the main window's webview, of its top document or
// of an embedded frame alike: true lets it go ahead. http and https go ahead
// (a page of a known installation makes it `last`; a tenant handover learns
// the target installation); the local origin, about, blob and data go ahead;
// tolva: is routed and cancelled; every other scheme is handed to the
// system's default handler and cancelled.
bool navigating(shell::App& app, const url::Url& target);

// A page of the main window asks for a new window. Addresses of a known
// installation open in a plain window of the shell; everything else goes to
// the system's default handler and is refused.
shell::NewWindowResponse new_window(shell::App& app, const url::Url& requested);

// A page load of the main window started (the address becomes Current) or
// finished (a page of a known installation gets the page-script text
// evaluated).
void page_load(shell::App& app, shell::Window& window, shell::PageLoad event,
               const url::Url& address, const std::string& page_script_text);

// "window.__TOLVA_APP__ = " and the compact JSON {"platform","version"},
// ";\n", then the script unchanged.
std::string page_script_text(std::string_view platform, std::string_view version,
                             std::string_view script);

// The navigation, page-load and new-window hooks of the window "main"; the
// download hook is left for the caller to set.
shell::WindowHooks main_window_hooks(shell::App& app, std::string page_script_text);

}  // namespace app

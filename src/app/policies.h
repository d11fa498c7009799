// The policies of the window "main": which navigations go ahead (with the
// bookkeeping of the last and the handed-over installation), which new-window
// requests open inside the app, and what a page load does (remember the page
// in Current; hand the page script to pages of known installations).
#pragma once

#include <string>
#include <string_view>

#include "app/throttle.h"
#include "shell/shell.h"
#include "url/url.h"

namespace app {

// What a page of the main window (its top document and its frames together)
// gets without a person's gesture: one new window and one hand-off to the
// system every two seconds; requests beyond that are refused without a word.
// A person's click or key press always gets its request through and is not
// counted. The share belongs to the window rather than to the page it shows,
// so that a page cannot renew it by loading itself again.
struct Unprompted {
  static constexpr Throttle::Clock::duration PERIOD = std::chrono::seconds(2);
  Throttle windows{PERIOD};
  Throttle hand_offs{PERIOD};
};

// Decides a navigation of the main window's webview, of its top document or
// of an embedded frame alike: true lets it go ahead. http and https, the
// local origin, about, blob and data go ahead; tolva: is routed and
// cancelled; every other scheme is handed to the system's default handler
// (within the page's share when the page asks by itself) and cancelled. The
// decision cannot tell a frame from the top document, so it keeps no books:
// that happens when the top document's load starts.
bool navigating(shell::App& app, const url::Url& target, shell::Initiator initiator,
                Unprompted& unprompted, Throttle::Clock::time_point now);

// A page of the main window asks for a new window. Addresses of a known
// installation open in a plain window of the shell; everything else goes to
// the system's default handler and is refused. A page that asks by itself
// gets either only within its share.
shell::NewWindowResponse new_window(shell::App& app, const url::Url& requested,
                                    shell::Initiator initiator, Unprompted& unprompted,
                                    Throttle::Clock::time_point now);

// The top document of the main window:
// - a load started or was redirected: a page of a known installation
//   becomes `last`; a tenant handover, while the page it comes from (Current)
//   belongs to a known installation, learns the target installation; then
//   the address becomes Current; a start page's load records the route in
//   its fragment (StartRoute);
// - a load was abandoned: the page still shown becomes Current again;
// - a load finished: a page of a known installation gets the page-script
//   text evaluated.
void page_load(shell::App& app, shell::Window& window, shell::PageLoad event,
               const url::Url& address, const std::string& page_script_text);

// "window.__TOLVA_APP__ = " and the compact JSON {"platform","version"},
// ";\n", then the script unchanged.
std::string page_script_text(std::string_view platform, std::string_view version,
                             std::string_view script);

// The navigation, page-load, new-window, load-failed, error-page and
// process-ended hooks of the window "main"; the download hook is left for
// the caller to set.
shell::WindowHooks main_window_hooks(shell::App& app, std::string page_script_text);

}  // namespace app

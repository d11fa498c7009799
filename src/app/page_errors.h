// When the main window cannot show its page: a load of the top document
// failed, or the process of its page crashed. The window then shows the
// app's error page (or, after a first crash, loads the page again), and the
// buttons of that page act on what it stands for. The state lives with the
// window's hooks, one per window.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "app/trust.h"
#include "shell/shell.h"
#include "url/url.h"

namespace app {

// Whether a crashed page is loaded again by itself. Crashes count per window
// over time, whatever page they hit (a page that changes its fragment or
// query at each load is no new page): at most one reload by itself within
// RELOAD_AT_MOST_EVERY. A page reached by a form is never loaded again by
// itself, so that no form is sent twice without the person.
class PageRecovery {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::duration RELOAD_AT_MOST_EVERY = std::chrono::seconds(30);
  enum class Step { reload, error_page };

  Step next(shell::ReachedBy reached, Clock::time_point now);

 private:
  std::optional<Clock::time_point> last_reload_;
};

// What the error page shown in the window stands for.
struct ShownError {
  url::Url address;
  // A crashed start page comes back with the route it had, not as the
  // address it was left at.
  bool start_page = false;
  std::optional<std::string> route;
  // The certificate the person may trust from this page.
  std::optional<TrustOffer> offer;
};

struct PageErrors {
  PageRecovery recovery;
  std::optional<ShownError> shown;
};

// The load_failed hook: shows the error page for failures a person should
// hear of and answers whether it did.
bool load_failed(shell::App& app, shell::Window& window, const shell::LoadFailure& failure,
                 PageErrors& errors);

// The error_page hook: "Erneut versuchen" loads the address again (a crashed
// start page with its route), "Zur Liste" shows the list, "Zertifikat
// vertrauen" trusts the certificate the page was shown for, while its
// address still belongs to a known installation, and loads it again.
void error_page_action(shell::App& app, shell::Window& window, shell::ErrorPageAction action,
                       PageErrors& errors);

// The page_process_ended hook: the page is loaded again (a start page with
// its route) or the error page says that it crashed.
void page_process_ended(shell::App& app, shell::Window& window, const url::Url& page,
                        shell::ReachedBy reached, PageErrors& errors,
                        PageRecovery::Clock::time_point now);

}  // namespace app

// The main window's error page and crash recovery.
#include "app/page_errors.h"

#include <utility>

#include "app/error_page.h"
#include "app/routes.h"
#include "app/state.h"
#include "config/config.h"
#include "installations/store.h"

namespace app {
namespace {

// Yields nothing when no start-route state is registered. The route is copied out under the lock,
// so the caller holds no lock while loading.
std::optional<std::string> start_route(shell::App& app) {
  auto* shown = app.state<StartRoute>();
  if (!shown) return std::nullopt;
  return *shown->route.lock();  // poisoned or not: plain data
}

}  // namespace

// A form reach always gives the error page and leaves `last_reload_` untouched, so it uses up no
// reload. Example: after a reload at t=0, a crash at t=10 s shows the error page; because
// `last_reload_` stays at 0, a crash at t=31 s reloads again.
PageRecovery::Step PageRecovery::next(shell::ReachedBy reached, Clock::time_point now) {
  if (reached == shell::ReachedBy::form) return Step::error_page;
  if (last_reload_ && now - *last_reload_ < RELOAD_AT_MOST_EVERY) return Step::error_page;
  last_reload_ = now;
  return Step::reload;
}

bool load_failed(shell::App& app, shell::Window& window, const shell::LoadFailure& failure,
                 PageErrors& errors) {
  if (!shows_error_page(failure.error)) return false;
  ShownError shown{failure.address, false, std::nullopt, std::nullopt};
  // `may_trust` follows from whether an offer exists, and `changed` is asked only then, so
  // `changed` never holds without `may_trust`.
  shown.offer = trust_offer(installations_now(app), failure);
  CertificateStanding standing;
  standing.may_trust = shown.offer.has_value();
  if (shown.offer) standing.changed = certificate_changed(app, *shown.offer);
  window.show_error_page(failed_load_page(failure, standing));
  // The shown state is replaced only when a page was shown. A failure that shows none returns
  // earlier and leaves the previous state in place.
  errors.shown = std::move(shown);
  return true;
}

void error_page_action(shell::App& app, shell::Window& window, shell::ErrorPageAction action,
                       PageErrors& errors) {
  // A button action that arrives while no error page is recorded is ignored.
  if (!errors.shown) return;
  const ShownError& shown = *errors.shown;
  switch (action) {
    case shell::ErrorPageAction::retry:
      if (shown.start_page)
        load_start_page(app, window, shown.route);
      else
        window.navigate(shown.address);
      return;
    case shell::ErrorPageAction::list:
      show_start(app, "switch");
      return;
    case shell::ErrorPageAction::trust:
      // Only the certificate of this failed load, for its host, and only
      // while the address still belongs to a known installation.
      if (!shown.offer || !installations_now(app).owner(shown.address)) return;
      trust(app, *shown.offer);
      window.navigate(shown.address);
      return;
  }
}

void page_process_ended(shell::App& app, shell::Window& window, const url::Url& page,
                        shell::ReachedBy reached, PageErrors& errors,
                        PageRecovery::Clock::time_point now) {
  const bool start_page = config::is_local(page);
  // The route is read before the recovery step, so a reload and a later retry from the error page
  // use the same route.
  const std::optional<std::string> route = start_page ? start_route(app) : std::nullopt;
  switch (errors.recovery.next(reached, now)) {
    case PageRecovery::Step::reload:
      if (start_page)
        load_start_page(app, window, route);
      else
        window.reload();
      return;
    case PageRecovery::Step::error_page:
      window.show_error_page(crashed_page(page, reached));
      // A crash page records no offer, so the trust action is a no-op for it.
      errors.shown = ShownError{page, start_page, route, std::nullopt};
      return;
  }
}

}  // namespace app

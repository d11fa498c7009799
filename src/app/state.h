// The app's application-wide state objects, registered with the shell at
// start-up and living until the process ends.
#pragma once

#include <optional>
#include <string>

#include "common/guarded.h"
#include "installations/store.h"
#include "shell/shell.h"
#include "url/url.h"

namespace app {

// The route that waits for the start page: "switch", or "pair?" followed by
// the query of a pairing link.
struct PendingLink {
  common::Guarded<std::optional<std::string>> route;
};

// The route the start page in the window "main" was last shown with
// ("switch", "pair?…"), or none for a plain start page: a start page whose
// process dies comes back with it, so that it shows what it showed.
struct StartRoute {
  common::Guarded<std::optional<std::string>> route;
};

// The address of the page whose load started last in the window "main".
struct Current {
  common::Guarded<std::optional<url::Url>> address;
};

// A copy of the installations record as the store holds it now; the empty
// record when there is no store.
inline Installations installations_now(shell::App& app) {
  auto* store = app.state<installations::Store>();
  return store ? store->get() : Installations{};
}

}  // namespace app

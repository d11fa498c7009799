// What the app's error page says, in German in the start page's voice: for a
// load of the main window's top document that failed (which failures show
// it at all), with the facts of a certificate the server sent, and for a page
// whose process crashed. Pure functions of their arguments.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shell/shell.h"
#include "url/url.h"

namespace app {

// Failures that the person should hear of. A cancelled load, one that
// became a download or that a policy stopped (the navigation went to the
// system, say) leave the page that is shown as it is.
bool shows_error_page(shell::LoadError error);

// How a certificate that was not accepted stands for the app.
struct CertificateStanding {
  // The person trusted another certificate for this host before.
  bool changed = false;
  // The page belongs to a known installation: the person may trust it.
  bool may_trust = false;
};

// The page for a failure that `shows_error_page`.
shell::ErrorPage failed_load_page(const shell::LoadFailure& failure,
                                  CertificateStanding standing = {});

// The page for a page whose process crashed and that the app does not load
// again by itself: one reached by a form, or one that crashed again soon.
shell::ErrorPage crashed_page(const url::Url& page, shell::ReachedBy reached);

// The address as the person reads it: host (with a port that is not the
// default) and the path where it is more than "/"; the start page for
// addresses of the local origin.
std::string place_text(const url::Url& address);

// "AB:01:…": the digest's bytes in upper-case hexadecimal, colon-separated,
// as openssl prints a fingerprint.
std::string fingerprint_text(const std::vector<std::uint8_t>& digest);

// "31.12.2025, 23:59 UTC".
std::string utc_time_text(std::int64_t seconds_since_epoch);

}  // namespace app

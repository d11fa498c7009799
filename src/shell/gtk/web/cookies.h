// Setting a cookie in the network session's cookie store.
#pragma once

#include <webkit/webkit.h>

#include "common/cookie.h"

namespace shell::gtk {

// Main thread. A cookie without a domain cannot be stored and is skipped.
void add_cookie(WebKitNetworkSession* session, const common::Cookie& cookie);

// The cookie as libsoup holds it; the caller owns the result.
SoupCookie* soup_cookie(const common::Cookie& cookie);

}  // namespace shell::gtk

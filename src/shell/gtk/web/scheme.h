// The local origin: the scheme "app" on our web context, secure and open to
// CORS so that module scripts load under the page's policy, serving the
// packaged start-page files.
#pragma once

#include <webkit/webkit.h>

#include "config/config.h"

namespace shell::gtk {

// The configuration must outlive the context (it lives until exit).
void register_local_scheme(WebKitWebContext* context, const config::Config& config);

}  // namespace shell::gtk

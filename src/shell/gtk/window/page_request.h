// How the page a view shows was asked for: by a plain request, or by a form
// whose request (POST) a reload would send again. Followed from the view's
// main resource through its redirects (a form answered with a redirect
// leads to a plain page) up to the commit.
#pragma once

#include <webkit/webkit.h>

#include "shell/shell.h"

namespace shell::gtk {

// Starts following the view's pages. Main thread.
void follow_page_requests(WebKitWebView* view);

// How the page the view shows, or last showed, was asked for.
ReachedBy page_reached_by(WebKitWebView* view);

}  // namespace shell::gtk

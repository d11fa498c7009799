// What a window's pages may use: WebKit's permission requests, permission
// queries and notifications translated for the app's permission policy, and
// the notification permissions that each new web process starts with.
#pragma once

#include <string>

#include "shell/gtk/window/window.h"

namespace shell::gtk {

// Tells every web process, as it starts, which origins may notify (the
// policy's list), so that their pages read "granted" from their first load.
// Once, when the web context exists. Main thread.
void tell_web_processes_who_may_notify(AppCore& app);

// Whether every web process started so far was told the same about whether
// pages of the address's origin may notify, and that is still so: only then
// may a page of that origin take over a process that is already running.
bool notification_permission_settled(GtkWindowHandle& window, const std::string& address);

// Connects the view's permission requests, permission queries and
// notifications to the policy (window/permissions.cpp and
// window/notifications.cpp).
void connect_permission_signals(GtkWindowHandle& window);
void connect_notifications(GtkWindowHandle& window);

// The policy's decision for the page the window's view shows.
PermissionDecision decide_permission(GtkWindowHandle& window, Permission kind);

}  // namespace shell::gtk

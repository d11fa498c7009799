// At a plain start the start page opens the person's installation as soon as
// it has its answers, so nobody ever looks at it. Drawing it anyway is not
// free: every frame the view sends makes GTK repaint the window on the main
// thread (tens of milliseconds where rendering runs in software), and each
// step of the start page (its response, its scripts, its commands, the
// navigation it asks for) waits for the main thread. So the view stays
// hidden, and WebKit, seeing the page invisible, draws nothing for it; the
// window shows its menu bar and background meanwhile, as blank as an empty
// view. The view appears when another page starts loading, or shortly after
// a load finished without one: the start page then stays (no installation,
// a route, an error), and reveals its list itself.
#include "shell/gtk/window/view_reveal.h"

#include "config/permissions.h"

namespace shell::gtk {
namespace {

// How long a finished load may stay unseen: long enough for the start page's
// three start commands and the navigation they lead to, short enough that a
// start page that stays appears without a noticeable pause.
constexpr guint SETTLE_MS = 100;

constexpr const char* STATE_KEY = "tolva-reveal";

// Lives as data of the view, so it ends with the view; ending it stops a
// pending timer.
struct Reveal {
  guint timer = 0;
};

void end_reveal(gpointer data) {
  auto* reveal = static_cast<Reveal*>(data);
  if (reveal->timer) g_source_remove(reveal->timer);
  delete reveal;
}

void show(WebKitWebView* view) {
  auto* reveal = static_cast<Reveal*>(g_object_get_data(G_OBJECT(view), STATE_KEY));
  if (!reveal) return;
  g_signal_handlers_disconnect_by_data(view, reveal);
  GtkWidget* widget = GTK_WIDGET(view);
  gtk_widget_set_visible(widget, TRUE);
  // The window was presented without a focusable child; keys go to the page.
  auto* window = GTK_WINDOW(gtk_widget_get_root(widget));
  if (window && !gtk_window_get_focus(window)) gtk_widget_grab_focus(widget);
  g_object_set_data(G_OBJECT(view), STATE_KEY, nullptr);  // ends the state
}

gboolean on_settled(gpointer data) {
  auto* view = WEBKIT_WEB_VIEW(data);
  // This timer ends by returning, not by being removed with the state.
  static_cast<Reveal*>(g_object_get_data(G_OBJECT(view), STATE_KEY))->timer = 0;
  show(view);
  return G_SOURCE_REMOVE;
}

void show_soon(WebKitWebView* view, Reveal* reveal) {
  if (!reveal->timer) reveal->timer = g_timeout_add(SETTLE_MS, on_settled, view);
}

void on_resource_load_started(WebKitWebView* view, WebKitWebResource* resource,
                              WebKitURIRequest* request, gpointer) {
  if (resource != webkit_web_view_get_main_resource(view)) return;
  const char* address = webkit_uri_request_get_uri(request);
  if (address && !config::request_origin(address).local) show(view);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  if (event == WEBKIT_LOAD_FINISHED) show_soon(view, static_cast<Reveal*>(data));
}

gboolean on_load_failed(WebKitWebView* view, WebKitLoadEvent, char*, GError*, gpointer) {
  show(view);
  return FALSE;  // the window's own handler and WebKit's error page go on
}

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer) {
  show(view);
}

}  // namespace

void reveal_now(WebKitWebView* view) { show(view); }

void reveal_when_settled(GtkWindowHandle& window) {
  WebKitWebView* view = window.view();
  auto* reveal = new Reveal;
  g_object_set_data_full(G_OBJECT(view), STATE_KEY, reveal, end_reveal);
  gtk_widget_set_visible(GTK_WIDGET(view), FALSE);
  g_signal_connect(view, "resource-load-started", G_CALLBACK(on_resource_load_started), reveal);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), reveal);
  g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), reveal);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), reveal);
}

}  // namespace shell::gtk

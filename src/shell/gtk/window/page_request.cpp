// Following the method of the top document's request.
#include "shell/gtk/window/page_request.h"

#include <glib.h>

namespace shell::gtk {
namespace {

constexpr const char* STATE_KEY = "tolva-page-request";

// Lives as data of the view and ends with it.
struct Requests {
  ReachedBy loading = ReachedBy::request;  // the load under way
  ReachedBy shown = ReachedBy::request;    // the page committed last
};

Requests* requests_of(WebKitWebView* view) {
  return static_cast<Requests*>(g_object_get_data(G_OBJECT(view), STATE_KEY));
}

ReachedBy reached_by(WebKitURIRequest* request) {
  const char* method = webkit_uri_request_get_http_method(request);
  return method && g_ascii_strcasecmp(method, "POST") == 0 ? ReachedBy::form : ReachedBy::request;
}

// A redirect sends the load on with a request of its own: a form answered
// with "see other" goes on as a plain request.
void on_sent_request(WebKitWebResource*, WebKitURIRequest* request, WebKitURIResponse*,
                     gpointer view) {
  if (auto* requests = requests_of(WEBKIT_WEB_VIEW(view))) requests->loading = reached_by(request);
}

void on_resource_load_started(WebKitWebView* view, WebKitWebResource* resource,
                              WebKitURIRequest* request, gpointer data) {
  if (resource != webkit_web_view_get_main_resource(view)) return;
  static_cast<Requests*>(data)->loading = reached_by(request);
  g_signal_connect_object(resource, "sent-request", G_CALLBACK(on_sent_request), view,
                          G_CONNECT_DEFAULT);
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* requests = static_cast<Requests*>(data);
  if (event == WEBKIT_LOAD_STARTED) requests->loading = ReachedBy::request;
  if (event == WEBKIT_LOAD_COMMITTED) requests->shown = requests->loading;
}

}  // namespace

void follow_page_requests(WebKitWebView* view) {
  auto* requests = new Requests;
  g_object_set_data_full(G_OBJECT(view), STATE_KEY, requests,
                         [](gpointer data) { delete static_cast<Requests*>(data); });
  g_signal_connect(view, "resource-load-started", G_CALLBACK(on_resource_load_started), requests);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), requests);
}

ReachedBy page_reached_by(WebKitWebView* view) {
  auto* requests = requests_of(view);
  return requests ? requests->shown : ReachedBy::request;
}

}  // namespace shell::gtk

// The bare reference for the start-up and pages benchmarks: one GTK window with one
// WebKit view on the packaged start page, served from the "app" scheme of a
// web context of its own, and a script object whose invoke function answers
// the start page's three start commands with fixed values. It reaches the
// same point as the app (the start page drawn with its version) with nothing
// else: no application object, no menu, no permission gate, no state.
//
// Prints "first-answer <ns>" on standard output, the CLOCK_MONOTONIC time of
// its first answered command, and runs until it gets SIGTERM or SIGINT.
//
// Given an address as its one argument, it is the barest window instead: a
// view of the default web context that loads that address directly, with no
// scheme, script or message handler of its own. The start-up driver then
// times the request that reaches the address's server; the pages driver
// lets it follow the chain that starts there.
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit/webkit.h>

#include <cstdio>
#include <ctime>
#include <optional>
#include <string>

#include "config/config.h"

namespace {

// The script object of the page, in the page's own world. The reply of the
// message handler resolves the promise with the answer, or rejects it.
constexpr const char* SHELL_SCRIPT = R"JS(
window.__SHELL__ = Object.freeze({
  invoke: (cmd, args) =>
    window.webkit.messageHandlers.reference.postMessage({ cmd, args: args ?? {} }),
});
)JS";

// The start page's three start commands, answered as the app answers them
// on a first start with no installations and no pending link.
std::optional<std::string> fixed_answer(const std::string& command) {
  if (command == "installations") return R"({"list":[],"last":null,"standard":null})";
  if (command == "app_info") return R"({"platform":"linux","version":"0.1.0"})";
  if (command == "take_pending_link") return "null";
  return std::nullopt;
}

long long monotonic_ns() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

// GLib's automatic cleanup (g_autoptr, g_autofree) releases every reference
// these functions take when they return.
void serve(WebKitURISchemeRequest* request, gpointer data) {
  const auto& config = *static_cast<const config::Config*>(data);
  const char* path = webkit_uri_scheme_request_get_path(request);
  const auto served = config::serve(config, path ? path : "");
  if (!served) {
    g_autoptr(GError) error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no such file");
    webkit_uri_scheme_request_finish_error(request, error);
    return;
  }
  g_autoptr(GBytes) bytes = g_bytes_new(served->body.data(), served->body.size());
  g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(bytes);
  g_autoptr(WebKitURISchemeResponse) response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(served->body.size()));
  webkit_uri_scheme_response_set_content_type(response, served->content_type.c_str());
  if (served->content_security_policy) {
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Security-Policy",
                                served->content_security_policy->c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes it over
  }
  webkit_uri_scheme_request_finish_with_response(request, response);
}

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                    gpointer) {
  static bool answered_once = false;
  g_autoptr(JSCValue) command_value = jsc_value_object_get_property(message, "cmd");
  g_autofree char* command = jsc_value_to_string(command_value);
  const auto answer = fixed_answer(command);
  if (!answer) {
    const std::string error = std::string("Command ") + command + " not found";
    webkit_script_message_reply_return_error_message(reply, error.c_str());
    return TRUE;
  }
  g_autoptr(JSCValue) value =
      jsc_value_new_from_json(jsc_value_get_context(message), answer->c_str());
  webkit_script_message_reply_return_value(reply, value);
  if (!answered_once) {
    answered_once = true;
    std::printf("first-answer %lld\n", monotonic_ns());
    std::fflush(stdout);
  }
  return TRUE;
}

gboolean on_quit_signal(gpointer data) {
  *static_cast<bool*>(data) = true;
  g_main_context_wakeup(nullptr);
  return G_SOURCE_REMOVE;
}

// Runs the main loop until SIGTERM or SIGINT, then closes the window.
void run_until_signal(GtkWindow* window) {
  bool quit = false;
  g_unix_signal_add(SIGTERM, on_quit_signal, &quit);
  g_unix_signal_add(SIGINT, on_quit_signal, &quit);
  while (!quit) g_main_context_iteration(nullptr, TRUE);
  gtk_window_destroy(window);
}

// The window takes over the view's floating reference; destroying the
// window at the end releases both.
GtkWindow* new_window(GtkWidget* view) {
  GtkWindow* window = GTK_WINDOW(gtk_window_new());
  gtk_window_set_title(window, "Tolva");
  gtk_window_set_default_size(window, 1280, 860);
  gtk_window_set_child(window, view);
  return window;
}

int load_directly(const char* address) {
  gtk_init();
  GtkWidget* view = webkit_web_view_new();
  GtkWindow* window = new_window(view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), address);
  gtk_window_present(window);
  run_until_signal(window);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2) return load_directly(argv[1]);
  const config::Config config = run::inner(config::packaged_assets());
  gtk_init();

  g_autoptr(WebKitWebContext) context = webkit_web_context_new();
  const std::string scheme(config::LOCAL_SCHEME);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve,
                                         const_cast<config::Config*>(&config), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());

  g_autoptr(WebKitUserContentManager) content = webkit_user_content_manager_new();
  g_autoptr(WebKitUserScript) script =
      webkit_user_script_new(SHELL_SCRIPT, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "reference",
                                                                         nullptr);
  g_signal_connect(content, "script-message-with-reply-received::reference", G_CALLBACK(on_message),
                   nullptr);

  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "user-content-manager", content, nullptr));
  GtkWindow* window = new_window(view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), std::string(config::START_PAGE).c_str());
  gtk_window_present(window);
  run_until_signal(window);
  return 0;
}

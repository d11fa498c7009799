// Answers every request of the local origin from the packaged files: with
// the file's bytes, content type and (for HTML) its Content-Security-Policy
// header, or with an error. No request is left unanswered.
#include "shell/gtk/web/scheme.h"

#include <gio/gio.h>
#include <libsoup/soup.h>

#include <optional>
#include <string>

#include "shell/gtk/gobject_ptr.h"

namespace shell::gtk {
namespace {

// Every failure is reported as a not-found I/O error carrying the message, whether the path has no
// packaged file or serving threw.
void fail(WebKitURISchemeRequest* request, const std::string& message) {
  GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, message.c_str()));
  webkit_uri_scheme_request_finish_error(request, error.get());
}

// The body is copied into GBytes and read through a memory stream. The declared length is the
// body's size, so an empty file is answered as zero bytes with status 200.
void answer(WebKitURISchemeRequest* request, const config::Served& served) {
  GBytesPtr bytes(g_bytes_new(served.body.data(), served.body.size()));
  auto stream = GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
  auto response = GObjectPtr<WebKitURISchemeResponse>::adopt(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(served.body.size())));
  webkit_uri_scheme_response_set_status(response.get(), 200, "OK");
  webkit_uri_scheme_response_set_content_type(response.get(), served.content_type.c_str());
  // Only a served file that comes with a policy gets this header; others are answered with no
  // extra headers.
  if (served.content_security_policy) {
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Security-Policy",
                                served.content_security_policy->c_str());
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes it over
  }
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// The data is the Config passed at registration below. A null path is served as the empty path.
void handle(WebKitURISchemeRequest* request, gpointer data) {
  const auto& config = *static_cast<const config::Config*>(data);
  const char* path = webkit_uri_scheme_request_get_path(request);
  std::optional<config::Served> served;
  // An exception from config::serve must not escape into WebKit's callback, so it is turned into
  // an error answer instead.
  try {
    served = config::serve(config, path ? path : "");
  } catch (const std::exception& error) {
    return fail(request, error.what());
  }
  if (!served) return fail(request, std::string("no packaged file for ") + (path ? path : ""));
  answer(request, *served);
}

}  // namespace

// The configuration is handed to WebKit as the handler's data with no destroy function, which is
// why it must outlive the context. The handler only reads it through a const reference.
void register_local_scheme(WebKitWebContext* context, const config::Config& config) {
  const std::string scheme(config::LOCAL_SCHEME);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), handle,
                                         const_cast<config::Config*>(&config), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // The same scheme name is marked secure and CORS-enabled on the context's security manager.
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace shell::gtk

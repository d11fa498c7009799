// WebKit hands the network's error on with its own domain (GIO, the
// resolver, TLS, libsoup) and code, or one of its own.
#include "shell/gtk/window/load_failure.h"

#include <gio/gio.h>
#include <webkit/webkit.h>

namespace shell::gtk {

LoadError load_error_of(const GError* error) {
  if (!error) return LoadError::other;
  if (error->domain == WEBKIT_NETWORK_ERROR) {
    // Stopped, or given up for another load.
    return error->code == WEBKIT_NETWORK_ERROR_CANCELLED ? LoadError::cancelled
                                                          : LoadError::other;
  }
  if (error->domain == WEBKIT_POLICY_ERROR) {
    switch (error->code) {
      case WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE:
        // A response that became a download, a navigation the policies
        // refused or handed to the system.
        return LoadError::interrupted;
      case WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT:
        return LoadError::blocked_port;
      default:
        return LoadError::other;
    }
  }
  if (error->domain == G_RESOLVER_ERROR) return LoadError::host_not_found;
  if (error->domain == G_TLS_ERROR) return LoadError::tls;
  if (error->domain == G_IO_ERROR) {
    switch (error->code) {
      case G_IO_ERROR_CANCELLED:
        return LoadError::cancelled;
      case G_IO_ERROR_CONNECTION_REFUSED:
        return LoadError::refused;
      case G_IO_ERROR_HOST_NOT_FOUND:
        return LoadError::host_not_found;
      case G_IO_ERROR_TIMED_OUT:
        return LoadError::timed_out;
      case G_IO_ERROR_CONNECTION_CLOSED:  // also ECONNRESET and EPIPE
      case G_IO_ERROR_NOT_CONNECTED:
      case G_IO_ERROR_PARTIAL_INPUT:
        return LoadError::reset;
      default:
        return LoadError::other;
    }
  }
  return LoadError::other;
}

}  // namespace shell::gtk

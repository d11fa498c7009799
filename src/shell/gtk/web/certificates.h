// Server certificates in the network session: what the app is told of one
// that was not accepted (its facts and what is wrong with it), and accepting
// exactly one certificate for a host.
#pragma once

#include <gio/gio.h>
#include <webkit/webkit.h>

#include <string>

#include "shell/shell.h"

namespace shell::gtk {

// The PEM form, the SHA-256 digest of the DER form, subject, issuer and the
// period of validity, as far as GLib can read them.
Certificate certificate_facts(GTlsCertificate* certificate);

TlsProblems tls_problems(GTlsCertificateFlags flags);

// The session accepts this certificate (PEM) from the host until it ends.
// False when the text holds no certificate. Main thread.
bool allow_certificate(WebKitNetworkSession* session, const std::string& host,
                       const std::string& pem);

}  // namespace shell::gtk

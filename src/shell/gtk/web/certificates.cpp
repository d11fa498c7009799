// Reading a GTlsCertificate into the app's terms and trusting one.
#include "shell/gtk/web/certificates.h"

#include "shell/gtk/gobject_ptr.h"

namespace shell::gtk {
namespace {

// Reads a string property of the certificate. An unset property gives an empty string, and the
// GCharPtr frees GLib's copy only after the std::string has been built from it.
std::string string_property(GTlsCertificate* certificate, const char* name) {
  char* value = nullptr;
  g_object_get(certificate, name, &value, nullptr);
  GCharPtr owned(value);
  return value ? value : "";
}

// Reads a GDateTime property as Unix seconds. An unset property gives no value, so an unknown
// bound stays distinct from the epoch.
std::optional<std::int64_t> time_property(GTlsCertificate* certificate, const char* name) {
  GDateTime* value = nullptr;
  g_object_get(certificate, name, &value, nullptr);
  if (!value) return std::nullopt;
  const std::int64_t seconds = g_date_time_to_unix(value);
  g_date_time_unref(value);
  return seconds;
}

// Hashes the DER bytes held in the "certificate" property. The digest is sized from the checksum
// type (32 bytes for SHA-256) and then trimmed to the length GLib reports writing. A certificate
// without DER bytes gives an empty digest.
std::vector<std::uint8_t> sha256_of_der(GTlsCertificate* certificate) {
  GByteArray* der = nullptr;
  g_object_get(certificate, "certificate", &der, nullptr);
  if (!der) return {};
  std::vector<std::uint8_t> digest(g_checksum_type_get_length(G_CHECKSUM_SHA256));
  GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(checksum, der->data, der->len);
  gsize length = digest.size();
  g_checksum_get_digest(checksum, digest.data(), &length);
  g_checksum_free(checksum);
  g_byte_array_unref(der);
  digest.resize(length);
  return digest;
}

}  // namespace

// A null certificate gives default facts, with every field left empty.
Certificate certificate_facts(GTlsCertificate* certificate) {
  Certificate facts;
  if (!certificate) return facts;
  facts.pem = string_property(certificate, "certificate-pem");
  facts.sha256 = sha256_of_der(certificate);
  facts.subject = string_property(certificate, "subject-name");
  facts.issuer = string_property(certificate, "issuer-name");
  facts.not_before = time_property(certificate, "not-valid-before");
  facts.not_after = time_property(certificate, "not-valid-after");
  return facts;
}

// Each GLib flag sets one field of its own, and flags not named here are dropped.
TlsProblems tls_problems(GTlsCertificateFlags flags) {
  TlsProblems problems;
  problems.unknown_authority = flags & G_TLS_CERTIFICATE_UNKNOWN_CA;
  problems.other_host = flags & G_TLS_CERTIFICATE_BAD_IDENTITY;
  problems.not_yet_valid = flags & G_TLS_CERTIFICATE_NOT_ACTIVATED;
  problems.expired = flags & G_TLS_CERTIFICATE_EXPIRED;
  problems.revoked = flags & G_TLS_CERTIFICATE_REVOKED;
  problems.insecure = flags & G_TLS_CERTIFICATE_INSECURE;
  problems.other = flags & G_TLS_CERTIFICATE_GENERIC_ERROR;
  return problems;
}

bool allow_certificate(WebKitNetworkSession* session, const std::string& host,
                       const std::string& pem) {
  // With no session or an empty host, nothing is accepted.
  if (!session || host.empty()) return false;
  auto certificate = GObjectPtr<GTlsCertificate>::adopt(
      g_tls_certificate_new_from_pem(pem.c_str(), static_cast<gssize>(pem.size()), nullptr));
  // Parsing gives null when the text holds no PEM certificate, and then nothing is allowed.
  if (!certificate) return false;
  webkit_network_session_allow_tls_certificate_for_host(session, certificate.get(), host.c_str());
  // WebKit compares an IPv6 address without the brackets that the
  // address's host has.
  if (host.size() > 2 && host.front() == '[' && host.back() == ']')
    webkit_network_session_allow_tls_certificate_for_host(
        session, certificate.get(), host.substr(1, host.size() - 2).c_str());
  // True once the certificate is allowed for the host. For a bracketed IPv6 host such as "[::1]",
  // it is also allowed for the bare "::1".
  return true;
}

}  // namespace shell::gtk

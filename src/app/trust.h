// The certificates the person chose to trust for the hosts of their
// installations: handed to the shell at start, trusted from the error page,
// and forgotten with the last installation on their host.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "installations/installations.h"
#include "shell/shell.h"

namespace app {

// A certificate that the error page offers to trust: the one the server
// sent for the failed load, for the host of the failed address.
struct TrustOffer {
  std::string host;
  std::string pem;
};

// Hands every trusted certificate to the shell. At start, before the window
// "main" loads anything.
void apply_trusted_certificates(shell::App& app);

// What the app offers for a failed load of the main window's top document:
// a certificate that was not accepted, for an https address that belongs to
// a known installation (one the start page is about to open counts: it is
// remembered before it opens).
std::optional<TrustOffer> trust_offer(const Installations& record,
                                      const shell::LoadFailure& failure);

// The certificate trusted for the offer's host is another one.
bool certificate_changed(shell::App& app, const TrustOffer& offer);

// Keeps the certificate and has the shell accept it.
void trust(shell::App& app, const TrustOffer& offer);

// After the installation `forgotten` left the record: forgets the
// certificate of its host when no entry of the record has that host any more.
void forget_unused_certificate(shell::App& app, std::string_view forgotten,
                               const Installations& record);

}  // namespace app

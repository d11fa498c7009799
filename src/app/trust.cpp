// Trusting certificates: decided here, kept by the certificate store, and
// carried out by the shell's network session.
#include "app/trust.h"

#include "certificates/trusted.h"

namespace app {

// Without a certificate store nothing is handed over; otherwise each host's PEM goes to the shell.
void apply_trusted_certificates(shell::App& app) {
  auto* store = app.state<certificates::Store>();
  if (!store) return;
  for (const auto& [host, pem] : store->get()) app.trust_certificate(host, pem);
}

std::optional<TrustOffer> trust_offer(const Installations& record,
                                      const shell::LoadFailure& failure) {
  // Only a TLS failure that came with a non-empty certificate can be offered; there is nothing
  // else to trust.
  if (failure.error != shell::LoadError::tls || !failure.certificate ||
      failure.certificate->pem.empty())
    return std::nullopt;
  const url::Url& address = failure.address;
  // The host becomes the store's key, so an address with no host or an empty one gets no offer.
  if (address.scheme() != "https" || !address.host() || address.host()->serialized.empty())
    return std::nullopt;
  if (!record.owner(address)) return std::nullopt;
  return TrustOffer{address.host()->serialized, failure.certificate->pem};
}

bool certificate_changed(shell::App& app, const TrustOffer& offer) {
  auto* store = app.state<certificates::Store>();
  if (!store) return false;
  auto trusted = store->certificate(offer.host);
  // A host with no certificate on record counts as unchanged; only a different PEM counts as
  // changed.
  return trusted && *trusted != offer.pem;
}

void trust(shell::App& app, const TrustOffer& offer) {
  if (auto* store = app.state<certificates::Store>()) store->trust(offer.host, offer.pem);
  // The shell accepts it even without a store, so it then holds for this run only.
  app.trust_certificate(offer.host, offer.pem);
}

void forget_unused_certificate(shell::App& app, std::string_view forgotten,
                               const Installations& record) {
  auto* store = app.state<certificates::Store>();
  auto address = url::parse(forgotten);
  if (!store || !address || !address->host()) return;
  const url::Host& host = *address->host();
  // Entries that do not parse are passed over; any other entry with the same host keeps the
  // certificate.
  for (const auto& entry : record.list) {
    auto other = url::parse(entry);
    if (other && other->host() == host) return;
  }
  store->forget(host.serialized);
}

}  // namespace app

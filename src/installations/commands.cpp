// The installation commands and the app cookie.
#include "installations/commands.h"

#include "url/url.h"

namespace installations {

namespace {
// 365 days of 86400 seconds each: 365 × 86400 = 31536000.
constexpr std::int64_t kCookieMaxAgeSeconds = 31536000;  // 365 days
}  // namespace

std::optional<common::Cookie> app_cookie(std::string_view address, std::string_view version,
                                         std::string_view platform) {
  std::optional<url::Url> parsed = url::parse(address);
  // The cookie's domain comes from the host, so an address that does not parse or has no host gets
  // no cookie at all.
  if (!parsed || !parsed->host()) return std::nullopt;

  common::Cookie cookie;
  cookie.name = "tolva_app";
  cookie.value = std::string(platform) + "/" + std::string(version);
  cookie.domain = parsed->host()->serialized;
  cookie.path = "/";
  cookie.max_age = kCookieMaxAgeSeconds;
  // The Secure flag follows the address's scheme: https sets it, and any other scheme leaves it
  // off.
  cookie.secure = parsed->scheme() == "https";
  cookie.http_only = false;
  cookie.same_site = common::SameSite::lax;
  return cookie;
}

void forget_installation(Store& store, std::string_view url) {
  store.update([url](Installations& record) { record.forget(url); });
}

void set_standard_installation(Store& store, std::optional<std::string_view> url) {
  store.update([url](Installations& record) { record.set_standard(url); });
}

std::optional<std::string> remember_installation(
    Store& store, std::string_view url, std::string_view version,
    const std::function<void(const common::Cookie&)>& set_cookie) {
  // Only the change runs under the store's lock. The cookie is set after update has returned, so
  // set_cookie runs with the lock released. It is called even when the record did not change,
  // since update answers the value either way.
  std::optional<std::string> normal =
      store.update([url](Installations& record) { return record.remember(url); });
  if (!normal) return std::nullopt;
  // The cookie is built from the normal form, not the raw url, so its domain is the normalized
  // host. An empty set_cookie is skipped.
  if (std::optional<common::Cookie> cookie = app_cookie(*normal, version); cookie && set_cookie)
    set_cookie(*cookie);
  return normal;
}

}  // namespace installations

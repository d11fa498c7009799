// Cookies as libsoup cookies. The cookie's domain is meant as a Domain
// attribute (the host and its subdomains); libsoup writes such a domain with
// a leading dot, except for IP addresses, which only ever match themselves.
#include "shell/gtk/web/cookies.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <climits>
#include <string>

namespace shell::gtk {
namespace {

std::string soup_domain(const std::string& domain) {
  // The domain is a host as the URL standard writes it, an IPv6 address in
  // brackets; libsoup matches it against the bare address GLib gives for
  // the request's host.
  if (domain.size() > 2 && domain.front() == '[' && domain.back() == ']') {
    std::string address = domain.substr(1, domain.size() - 2);
    if (g_hostname_is_ip_address(address.c_str())) return address;
  }
  if (domain.empty() || domain.front() == '.' || g_hostname_is_ip_address(domain.c_str()))
    return domain;
  return "." + domain;
}

SoupSameSitePolicy same_site(common::SameSite policy) {
  switch (policy) {
    case common::SameSite::none:
      return SOUP_SAME_SITE_POLICY_NONE;
    case common::SameSite::strict:
      return SOUP_SAME_SITE_POLICY_STRICT;
    case common::SameSite::lax:
      break;
  }
  return SOUP_SAME_SITE_POLICY_LAX;
}

}  // namespace

SoupCookie* soup_cookie(const common::Cookie& cookie) {
  const int max_age =
      cookie.max_age ? static_cast<int>(std::clamp<std::int64_t>(*cookie.max_age, 0, INT_MAX)) : -1;
  SoupCookie* soup =
      soup_cookie_new(cookie.name.c_str(), cookie.value.c_str(), soup_domain(cookie.domain).c_str(),
                      cookie.path.c_str(), max_age);
  soup_cookie_set_secure(soup, cookie.secure);
  soup_cookie_set_http_only(soup, cookie.http_only);
  soup_cookie_set_same_site_policy(soup, same_site(cookie.same_site));
  return soup;
}

void add_cookie(WebKitNetworkSession* session, const common::Cookie& cookie) {
  if (!session || cookie.domain.empty()) return;
  SoupCookie* soup = soup_cookie(cookie);
  // The store copies the cookie; the outcome is not reported to anyone.
  webkit_cookie_manager_add_cookie(webkit_network_session_get_cookie_manager(session), soup,
                                   nullptr, nullptr, nullptr);
  soup_cookie_free(soup);
}

}  // namespace shell::gtk

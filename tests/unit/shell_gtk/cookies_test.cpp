// The app cookie of an installation as libsoup stores it: which requests a
// cookie jar sends it with, for installations at a domain, an IPv4 and an
// IPv6 address.
#include "shell/gtk/web/cookies.h"

#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include <string>

#include "installations/commands.h"

namespace {

// Whether a jar that holds only the installation's app cookie sends it with
// a request for the address.
bool sent(const std::string& installation, const std::string& request) {
  auto cookie = installations::app_cookie(installation, "0.1.0", "linux");
  if (!cookie) return false;
  SoupCookieJar* jar = soup_cookie_jar_new();
  soup_cookie_jar_add_cookie(jar, shell::gtk::soup_cookie(*cookie));  // takes the cookie
  GUri* uri = g_uri_parse(request.c_str(), G_URI_FLAGS_NONE, nullptr);
  char* header = uri ? soup_cookie_jar_get_cookies(jar, uri, TRUE) : nullptr;
  const bool found = header && std::string(header) == "tolva_app=linux/0.1.0";
  g_free(header);
  if (uri) g_uri_unref(uri);
  g_object_unref(jar);
  return found;
}

TEST(AppCookieInTheJar, ReachesTheInstallationsHostOnly) {
  struct Case {
    const char* installation;
    const char* request;
    bool sent;
  };
  const Case cases[] = {
      // An IP address is a host of its own: exactly that address, any port.
      {"http://[::1]:3000", "http://[::1]:3000/", true},
      {"http://[::1]:3000", "http://[::1]:4000/team", true},
      {"http://[::1]:3000", "http://[::2]:3000/", false},
      {"http://[::1]:3000", "http://127.0.0.1:3000/", false},
      {"http://[2001:db8::1]/team", "http://[2001:db8::1]/team/x", true},
      {"http://[2001:db8::1]/team", "http://[2001:db8::10]/team/x", false},
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080/team", true},
      {"http://127.0.0.1:8080", "http://127.0.0.2:8080/", false},
      // A domain: the host and its subdomains, only over https when Secure.
      {"https://tolva.example/team", "https://tolva.example/", true},
      {"https://tolva.example/team", "https://eu.tolva.example/", true},
      {"https://tolva.example/team", "http://tolva.example/", false},
      {"https://tolva.example/team", "https://othertolva.example/", false},
      {"http://tolva.example:8080", "http://tolva.example:8080/", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(sent(c.installation, c.request), c.sent) << c.installation << " to " << c.request;
}

}  // namespace

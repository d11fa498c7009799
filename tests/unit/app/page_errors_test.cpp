// The main window's error page and crash recovery against the fake shell,
// with real stores of installations and trusted certificates in a temporary
// directory: when the error page shows, what its buttons do (trusting only
// the certificate of the failed load, for its host, while it belongs to a
// known installation), and how crashes count over time.
#include "app/page_errors.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/dispatcher.h"
#include "app/policies.h"
#include "app/routes.h"
#include "app/trust.h"
#include "app/state.h"
#include "certificates/trusted.h"
#include "addresses.h"
#include "fake_shell.h"
#include "installations/store.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Strings = std::vector<std::string>;
using shell::ErrorPageAction;
using shell::LoadError;
using shell::ReachedBy;

using app_test::failure_at;
using app_test::parse;

constexpr const char* PEM_OLD = "-----BEGIN CERTIFICATE-----\nOLD\n-----END CERTIFICATE-----\n";
constexpr const char* PEM_NEW = "-----BEGIN CERTIFICATE-----\nNEW\n-----END CERTIFICATE-----\n";

// The start page comes to the front with the list.
const Strings LIST = {"unminimize", "set_focus", "navigate app://localhost/index.html#switch"};

struct PageErrorsTest : ::testing::Test {
  PageErrorsTest() {
    char pattern[] = "/tmp/tolva-page-errors-XXXXXX";
    directory = mkdtemp(pattern);
    std::ofstream(directory / "installations.json")
        << R"({"list":["https://self.example:8443/team","http://plain.example"],)"
           R"("last":null,"standard":null})";
    store = installations::Store::load(directory);
    trusted = certificates::Store::load(directory);
    app.registry.manage(store);
    app.registry.manage(trusted);
    app.registry.manage(pending);
    app.registry.manage(start_route);
  }
  ~PageErrorsTest() override { fs::remove_all(directory); }

  shell::LoadFailure tls_failure(const std::string& address, const char* pem) {
    shell::Certificate certificate;
    certificate.pem = pem;
    certificate.sha256 = {1, 2, 3};
    certificate.subject = certificate.issuer = "CN=self.example";
    return {parse(address), LoadError::tls, {.unknown_authority = true}, certificate};
  }
  bool failed(const shell::LoadFailure& failure) {
    return app::load_failed(app, *window, failure, errors);
  }
  void press(ErrorPageAction action) {
    app::error_page_action(app, *window, action, errors);
    app.run_tasks();
  }
  Strings buttons() {
    Strings labels;
    for (const auto& button : window->error_pages.back().buttons) labels.push_back(button.label);
    return labels;
  }
  std::optional<std::string> file() {
    std::ifstream in(directory / "trusted-certificates.json");
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path directory;
  fake::FakeApp app;
  std::shared_ptr<installations::Store> store;
  std::shared_ptr<certificates::Store> trusted;
  std::shared_ptr<app::PendingLink> pending = std::make_shared<app::PendingLink>();
  std::shared_ptr<app::StartRoute> start_route = std::make_shared<app::StartRoute>();
  std::shared_ptr<fake::FakeWindow> window = app.add_window("main");
  app::PageErrors errors;
};

TEST_F(PageErrorsTest, TheErrorPageStandsInPlaceOfTheFailedAddress) {
  EXPECT_FALSE(failed(failure_at("http://plain.example/a", LoadError::cancelled)));
  EXPECT_FALSE(failed(failure_at("http://plain.example/a", LoadError::interrupted)));
  EXPECT_EQ(window->take_calls(), Strings{});
  // Nothing is shown, so a button of an earlier page has nothing to act on.
  press(ErrorPageAction::retry);
  EXPECT_EQ(window->take_calls(), Strings{});

  EXPECT_TRUE(failed(failure_at("http://plain.example/a?x#y", LoadError::refused)));
  EXPECT_EQ(window->take_calls(), Strings{"error_page http://plain.example/a?x#y"});
  press(ErrorPageAction::retry);
  EXPECT_EQ(window->take_calls(), Strings{"navigate http://plain.example/a?x#y"});
  press(ErrorPageAction::list);
  EXPECT_EQ(window->take_calls(), LIST);
  EXPECT_EQ(*pending->route.lock(), "switch");
  // No certificate, nothing to trust.
  press(ErrorPageAction::trust);
  EXPECT_EQ(window->take_calls(), Strings{});
  EXPECT_TRUE(app.trusted_certificates.empty());
}

// "Zertifikat vertrauen" trusts the certificate the server sent for the
// failed load, for the host of the failed address, keeps it, and loads the
// address again; only for addresses of known installations.
TEST_F(PageErrorsTest, TrustingTheCertificateOfAKnownInstallation) {
  EXPECT_TRUE(failed(tls_failure("https://self.example:8443/team/x", PEM_OLD)));
  EXPECT_EQ(buttons(), (Strings{"Erneut versuchen", "Zur Liste", "Zertifikat vertrauen"}));
  window->take_calls();
  press(ErrorPageAction::trust);
  EXPECT_EQ(window->take_calls(), Strings{"navigate https://self.example:8443/team/x"});
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(app.trusted_certificates, (Pairs{{"self.example", PEM_OLD}}));
  EXPECT_EQ(trusted->certificate("self.example"), PEM_OLD);
  EXPECT_EQ(certificates::read_json(file().value_or("")),
            (certificates::Trusted{{"self.example", PEM_OLD}}));

  // Later the server sends another certificate: it is not trusted, and the
  // page says the certificate changed.
  EXPECT_TRUE(failed(tls_failure("https://self.example:8443/team", PEM_NEW)));
  EXPECT_EQ(window->error_pages.back().title,
            "Das Zertifikat von self.example:8443 hat sich geändert");
  EXPECT_EQ(trusted->certificate("self.example"), PEM_OLD);

  // A site of no known installation gets no button, and its page's action
  // does nothing.
  app.trusted_certificates.clear();
  window->take_calls();
  EXPECT_TRUE(failed(tls_failure("https://other.example/", PEM_NEW)));
  EXPECT_EQ(buttons(), (Strings{"Erneut versuchen", "Zur Liste"}));
  press(ErrorPageAction::trust);
  EXPECT_TRUE(app.trusted_certificates.empty());
  // An http address of a known installation has no certificate to trust.
  EXPECT_TRUE(failed(tls_failure("http://plain.example/", PEM_NEW)));
  EXPECT_EQ(buttons(), (Strings{"Erneut versuchen", "Zur Liste"}));
  press(ErrorPageAction::trust);
  EXPECT_TRUE(app.trusted_certificates.empty());
  EXPECT_EQ(trusted->certificate("self.example"), PEM_OLD);
}

// The installation can be forgotten while its error page shows: the button
// then trusts nothing.
TEST_F(PageErrorsTest, NoTrustOnceTheInstallationIsForgotten) {
  EXPECT_TRUE(failed(tls_failure("https://self.example:8443/team", PEM_NEW)));
  store->update([](Installations& record) { record.forget("https://self.example:8443/team"); });
  window->take_calls();
  press(ErrorPageAction::trust);
  EXPECT_EQ(window->take_calls(), Strings{});
  EXPECT_TRUE(app.trusted_certificates.empty());
  EXPECT_FALSE(file());
}

// Crashes count per window over time, whatever page they hit: at most one
// reload by itself in 30 seconds; a page reached by a form is never loaded
// again by itself; every other crash shows the error page. A start page
// comes back with its route.
TEST_F(PageErrorsTest, CrashesCountPerWindowOverTime) {
  const auto start = app::PageRecovery::Clock::time_point{} + 1h;
  const Strings crashed = {"error_page https://a.example/app"};
  struct Case {
    std::chrono::seconds at;
    const char* page;
    ReachedBy reached;
    std::optional<std::string> route;  // the start page's
    Strings calls;
    Strings retry;  // what "Erneut versuchen" does then
  };
  const Case cases[] = {
      {0s, "https://a.example/app#1", ReachedBy::request, {}, {"reload"}, {}},
      // The fragment changes at each load: still the same window's crash.
      {2s, "https://a.example/app#2", ReachedBy::request, {},
       {"error_page https://a.example/app#2"}, {"navigate https://a.example/app#2"}},
      {4s, "https://a.example/app#3", ReachedBy::request, {},
       {"error_page https://a.example/app#3"}, {"navigate https://a.example/app#3"}},
      {29s, "https://b.example/", ReachedBy::request, {}, {"error_page https://b.example/"}, {}},
      // Thirty quiet seconds after the reload: the next crash reloads again.
      {31s, "https://b.example/", ReachedBy::request, {}, {"reload"}, {}},
      // A page that a form brought is never loaded again by itself; the
      // retry loads its address without the form.
      {120s, "https://a.example/app/save", ReachedBy::form, {},
       {"error_page https://a.example/app/save"}, {"navigate https://a.example/app/save"}},
      // A start page comes back with the route it had, not as the address
      // it was left at (its fragment is gone by then).
      {121s, "app://localhost/index.html", ReachedBy::request, "switch",
       {"navigate app://localhost/index.html#switch"}, {}},
      {122s, "app://localhost/index.html", ReachedBy::request, "pair?url=x&code=y",
       {"error_page app://localhost/index.html"},
       {"navigate app://localhost/index.html#pair?url=x&code=y"}},
      {200s, "app://localhost/index.html", ReachedBy::request, std::nullopt,
       {"navigate app://localhost/index.html"}, {}},
  };
  for (const auto& c : cases) {
    *start_route->route.lock() = c.route;
    app::page_process_ended(app, *window, parse(c.page), c.reached, errors, start + c.at);
    app.run_tasks();
    EXPECT_EQ(window->take_calls(), c.calls) << c.at.count() << " " << c.page;
    if (c.retry.empty()) continue;
    EXPECT_EQ(window->error_pages.back().title, "Die Seite ist abgestürzt.");
    press(ErrorPageAction::retry);
    EXPECT_EQ(window->take_calls(), c.retry) << c.at.count() << " " << c.page;
  }
  EXPECT_EQ(*pending->route.lock(), "pair?url=x&code=y");
}

// The start page's loads record their route, and show_start its own when
// the start page already shows.
TEST_F(PageErrorsTest, TheStartPageRouteFollowsItsLoadsAndShowStart) {
  app::page_load(app, *window, shell::PageLoad::started,
                 parse("app://localhost/index.html#pair?url=x"), "");
  EXPECT_EQ(*start_route->route.lock(), "pair?url=x");
  app::page_load(app, *window, shell::PageLoad::started, parse("https://a.example/"), "");
  EXPECT_EQ(*start_route->route.lock(), "pair?url=x");
  app::page_load(app, *window, shell::PageLoad::started, parse("app://localhost/index.html"), "");
  EXPECT_EQ(*start_route->route.lock(), std::nullopt);
  app::show_start(app, "switch");
  EXPECT_EQ(*start_route->route.lock(), "switch");
}

// Forgetting an installation forgets the certificate of its host unless
// another entry still has that host.
TEST_F(PageErrorsTest, ForgettingTheLastInstallationOfAHostForgetsItsCertificate) {
  store->update([](Installations& record) {
    record.learn("https://self.example/other");
    record.learn("https://plain.example/s");
  });
  trusted->trust("self.example", PEM_OLD);
  trusted->trust("plain.example", PEM_NEW);
  auto forget = [&](const std::string& address) {
    shell::CommandRequest request;
    request.name = "forget_installation";
    request.args = shell::Json{{"url", address}};
    request.window = window;
    request.respond = [](common::Result<shell::Json>) {};
    EXPECT_TRUE(app::dispatch(app, request));
  };
  forget("https://self.example:8443/team");
  EXPECT_EQ(trusted->certificate("self.example"), PEM_OLD);  // the other entry has the host
  forget("https://self.example/other");
  EXPECT_EQ(trusted->certificate("self.example"), std::nullopt);
  forget("https://nowhere.example");
  forget("not an address");
  EXPECT_EQ(certificates::read_json(file().value_or("")),
            (certificates::Trusted{{"plain.example", PEM_NEW}}));
}

TEST_F(PageErrorsTest, TrustedCertificatesAreHandedToTheShell) {
  trusted->trust("b.example", PEM_NEW);
  trusted->trust("a.example", PEM_OLD);
  app::apply_trusted_certificates(app);
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(app.trusted_certificates, (Pairs{{"a.example", PEM_OLD}, {"b.example", PEM_NEW}}));
}

}  // namespace

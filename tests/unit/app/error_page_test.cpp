// What the error page says: which failures show it, its headline, the
// address as the person reads it, what is wrong with a certificate and its
// facts, and which buttons it offers.
#include "app/error_page.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "addresses.h"

namespace {

using Strings = std::vector<std::string>;

using app_test::failure_at;
using app_test::parse;

// The labels are kept in page order, so comparing with a list checks both which buttons there are
// and their order.
Strings labels(const shell::ErrorPage& page) {
  Strings found;
  for (const auto& button : page.buttons) found.push_back(button.label);
  return found;
}

// Title, place, paragraphs and "label: value" details are joined with newlines. A test can then
// find a phrase anywhere on the page, or show that a word appears nowhere.
std::string all_text(const shell::ErrorPage& page) {
  std::string text = page.title + "\n" + page.place;
  for (const auto& paragraph : page.paragraphs) text += "\n" + paragraph;
  for (const auto& [label, value] : page.details) text += "\n" + label + ": " + value;
  return text;
}

// This is the button list every shown page has unless a certificate can be trusted, which adds
// "Zertifikat vertrauen" after these two.
const Strings RETRY_AND_LIST = {"Erneut versuchen", "Zur Liste"};

// A cancelled load, or one that became a download or went to the system,
// leaves the page shown alone; every other failure is the person's to know.
TEST(ErrorPage, ReasonsForTheErrorPage) {
  using shell::LoadError;
  struct Case {
    LoadError error;
    bool shown;
    const char* title;
    const char* says;
    // These are words that must appear nowhere in the page's text. The TLS case uses them to keep
    // certificate and installation talk off a page that has no certificate.
    Strings not_said = {};
  };
  const Case cases[] = {
      {LoadError::cancelled, false, "", ""},
      {LoadError::interrupted, false, "", ""},
      {LoadError::refused, true, "Keine Verbindung zu 127.0.0.1:4567",
       "hat die Verbindung abgelehnt"},
      {LoadError::reset, true, "Die Verbindung zu 127.0.0.1:4567 ist abgebrochen",
       "bevor die Seite ganz geladen war"},
      {LoadError::host_not_found, true, "127.0.0.1 wurde nicht gefunden",
       "Prüfe, ob die Adresse richtig geschrieben ist"},
      {LoadError::timed_out, true, "127.0.0.1:4567 antwortet nicht", "zu lange nicht geantwortet"},
      {LoadError::blocked_port, true, "Keine Verbindung zu 127.0.0.1:4567",
       "aus Sicherheitsgründen"},
      // A TLS failure that came with no certificate: the handshake failed
      // (no TLS at that port). Nothing to say of a certificate, nor of
      // whether the page belongs to an installation.
      {LoadError::tls, true, "Keine sichere Verbindung zu 127.0.0.1:4567",
       "keine sichere Verbindung aufbauen", {"Zertifikat", "Installationen"}},
      {LoadError::other, true, "Die Seite wurde nicht geladen", "ein Fehler aufgetreten"},
  };
  for (const auto& c : cases) {
    // LoadError has no printer, so its numeric value labels a failing case.
    EXPECT_EQ(app::shows_error_page(c.error), c.shown) << static_cast<int>(c.error);
    // Cancelled and interrupted are skipped here, so their empty title and text are never read.
    if (!c.shown) continue;
    // The same address serves every case. The title uses host and port, the place adds the path
    // but drops query and fragment, and page.address keeps the whole address.
    const auto page = app::failed_load_page(failure_at("http://127.0.0.1:4567/team/x?q=1#f", c.error));
    EXPECT_EQ(page.title, c.title);
    EXPECT_NE(all_text(page).find(c.says), std::string::npos) << all_text(page);
    for (const auto& word : c.not_said)
      EXPECT_EQ(all_text(page).find(word), std::string::npos) << all_text(page);
    EXPECT_EQ(page.place, "127.0.0.1:4567/team/x");
    EXPECT_EQ(page.address.href(), "http://127.0.0.1:4567/team/x?q=1#f");
    EXPECT_EQ(labels(page), RETRY_AND_LIST);
    // Details hold certificate facts, and none of these failures carries a certificate.
    EXPECT_TRUE(page.details.empty());
  }
}

TEST(ErrorPage, ThePlaceIsTheHostAndThePathWhereItHelps) {
  const std::pair<const char*, const char*> cases[] = {
      {"https://tolva.example.org/", "tolva.example.org"},
      {"https://tolva.example.org:8443/?x#y", "tolva.example.org:8443"},
      {"https://tolva.example.org/schule/team/", "tolva.example.org/schule/team/"},
      {"http://[::1]:8080/a", "[::1]:8080/a"},
      {"app://localhost/index.html#switch", "Startseite der App"},
  };
  // A port shows where the address gives one, and a path of just "/" is left out together with
  // query and fragment. An IPv6 host keeps its brackets, and the app's own start address gets a
  // fixed name instead of host and path.
  for (const auto& [address, place] : cases) EXPECT_EQ(app::place_text(parse(address)), place);
}

// Subject and issuer are equal, which the next test expects the page to call self-signed. The
// fingerprint bytes show a leading zero and upper-case hex: 0x0f becomes "0F".
shell::Certificate self_signed() {
  shell::Certificate certificate;
  certificate.pem = "-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n";
  certificate.sha256 = {0x00, 0x0f, 0xa0, 0xff};
  certificate.subject = "CN=127.0.0.2";
  certificate.issuer = "CN=127.0.0.2";
  certificate.not_before = 1735689600;  // 2025-01-01 00:00 UTC
  certificate.not_after = 1767225540;   // 2025-12-31 23:59 UTC
  return certificate;
}

// What is wrong, in words, one sentence per problem.
TEST(ErrorPage, WhatIsWrongWithACertificate) {
  shell::Certificate by_authority = self_signed();
  // With a different issuer, the same unknown_authority flag is worded as an authority the system
  // does not know rather than as self-signed.
  by_authority.issuer = "CN=Firmen-CA,O=Beispiel GmbH";
  struct Case {
    shell::TlsProblems problems;
    shell::Certificate certificate;
    Strings says;
  };
  // The designated initialisers set only the named problem flags, leaving the others false. The
  // last case expects one sentence for each of its two problems.
  const Case cases[] = {
      {{.unknown_authority = true}, self_signed(), {"ist selbst signiert"}},
      {{.unknown_authority = true}, by_authority, {"von einer Stelle, die dein System nicht kennt"}},
      {{.other_host = true}, by_authority, {"gilt für einen anderen Namen als 127.0.0.2."}},
      {{.not_yet_valid = true, .expired = false}, by_authority, {"noch nicht gültig"}},
      {{.expired = true}, by_authority, {"ist abgelaufen"}},
      {{.revoked = true}, by_authority, {"zurückgezogen"}},
      {{.insecure = true}, by_authority, {"nicht mehr sicher"}},
      {{.unknown_authority = true, .expired = true},
       self_signed(),
       {"ist selbst signiert", "ist abgelaufen"}},
  };
  for (const auto& c : cases) {
    shell::LoadFailure failure{parse("https://127.0.0.2:8443/"), shell::LoadError::tls,
                               c.problems, c.certificate};
    // {false, true} is the standing under which the next test gives the plain "nicht sicher" title
    // and the trust button.
    const std::string text = all_text(app::failed_load_page(failure, {false, true}));
    for (const auto& said : c.says) EXPECT_NE(text.find(said), std::string::npos) << text;
    // Once a named problem has its sentence, the page must not also carry the general "nicht in
    // Ordnung" wording.
    EXPECT_EQ(text.find("nicht in Ordnung"), std::string::npos) << text;
  }
}

// The facts the person compares before trusting, and the button only where
// the page belongs to one of their installations.
TEST(ErrorPage, CertificateFactsAndTheTrustButton) {
  const shell::LoadFailure failure{parse("https://127.0.0.2:8443/team"), shell::LoadError::tls,
                                   {.unknown_authority = true}, self_signed()};
  using Details = std::vector<std::pair<std::string, std::string>>;
  // Validity reads as day.month.year, hour:minute UTC on both ends. The fingerprint is the SHA-256
  // bytes as colon-joined upper-case hex.
  const Details facts = {
      {"Ausgestellt für", "CN=127.0.0.2"},
      {"Ausgestellt von", "CN=127.0.0.2"},
      {"Gültig", "vom 01.01.2025, 00:00 UTC bis 31.12.2025, 23:59 UTC"},
      {"SHA-256-Fingerabdruck", "00:0F:A0:FF"},
  };
  struct Case {
    app::CertificateStanding standing;
    const char* title;
    const char* says;
    Strings buttons;
  };
  // A true first field turns the title into "certificate changed". A false second field drops the
  // trust button and says the page belongs to none of the person's installations. The facts appear
  // in all three cases.
  const Case cases[] = {
      {{false, true}, "Die Verbindung zu 127.0.0.2:8443 ist nicht sicher",
       "vergleiche den Fingerabdruck", {"Erneut versuchen", "Zur Liste", "Zertifikat vertrauen"}},
      {{true, true}, "Das Zertifikat von 127.0.0.2:8443 hat sich geändert",
       "Du hast einem anderen Zertifikat für 127.0.0.2 vertraut",
       {"Erneut versuchen", "Zur Liste", "Zertifikat vertrauen"}},
      {{false, false}, "Die Verbindung zu 127.0.0.2:8443 ist nicht sicher",
       "gehört zu keiner deiner Installationen", RETRY_AND_LIST},
  };
  for (const auto& c : cases) {
    const auto page = app::failed_load_page(failure, c.standing);
    EXPECT_EQ(page.title, c.title);
    EXPECT_NE(all_text(page).find(c.says), std::string::npos) << all_text(page);
    EXPECT_EQ(page.details, facts);
    EXPECT_EQ(labels(page), c.buttons);
  }
  // Without a certificate there is nothing to trust.
  shell::LoadFailure bare = failure;
  // Even under a standing that offers trust, a failure with no certificate gets neither facts nor
  // the trust button.
  bare.certificate.reset();
  const auto page = app::failed_load_page(bare, {false, true});
  EXPECT_EQ(labels(page), RETRY_AND_LIST);
  EXPECT_TRUE(page.details.empty());
}

TEST(ErrorPage, ACrashedPage) {
  // The fragment "#3" does not reach the place, as the check at the end shows.
  const auto plain = app::crashed_page(parse("https://a.example/app#3"), shell::ReachedBy::request);
  const auto form = app::crashed_page(parse("https://a.example/app/save"), shell::ReachedBy::form);
  for (const auto* page : {&plain, &form}) {
    EXPECT_EQ(page->title, "Die Seite ist abgestürzt.");
    EXPECT_EQ(labels(*page), RETRY_AND_LIST);
  }
  // Only a page reached by a form warns against sending the form again on retry.
  EXPECT_NE(all_text(form).find("ohne das Formular noch einmal zu senden"), std::string::npos);
  // The page before may have been another one: no claim that this one
  // crashed more than once.
  EXPECT_NE(all_text(plain).find("schon eine Seite abgestürzt"), std::string::npos);
  EXPECT_EQ(plain.place, "a.example/app");
}

TEST(ErrorPage, FingerprintAndTimeTexts) {
  // An empty hash gives an empty text, and a single byte gets no separator.
  EXPECT_EQ(app::fingerprint_text({}), "");
  EXPECT_EQ(app::fingerprint_text({0xab}), "AB");
  EXPECT_EQ(app::fingerprint_text({0x01, 0x23, 0xcd}), "01:23:CD");
  EXPECT_EQ(app::utc_time_text(0), "01.01.1970, 00:00 UTC");
  // This checks a leap day in a century year that is divisible by 400.
  EXPECT_EQ(app::utc_time_text(951782400), "29.02.2000, 00:00 UTC");
  EXPECT_EQ(app::utc_time_text(4102444799), "31.12.2099, 23:59 UTC");
  // One second before zero gives the minute before it, so negative times go to the earlier minute
  // rather than toward zero.
  EXPECT_EQ(app::utc_time_text(-1), "31.12.1969, 23:59 UTC");
}

}  // namespace

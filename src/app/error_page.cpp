// The texts of the error page. Each failure gets a headline naming the host,
// a sentence on what happened and one on what the person can do; a TLS
// failure adds what is wrong with the certificate and its facts, so that the
// person can compare the fingerprint with the one the installation's
// administrator names before trusting it.
#include "app/error_page.h"

#include <chrono>
#include <cstdio>
#include <utility>

#include "config/config.h"

namespace app {
namespace {

// Labels of the error page's buttons. The hook acts on the action paired with each label in
// `buttons`, so a label's text can change without changing what its button does.
constexpr const char* RETRY = "Erneut versuchen";
constexpr const char* LIST = "Zur Liste";
constexpr const char* TRUST = "Zertifikat vertrauen";

// This closing sentence is added to the second paragraph where the server side may be at fault: a
// TLS failure without a certificate, a refusal, a blocked port and the general case. It is not
// added for a reset, an unknown host or a timeout.
constexpr const char* ASK_ADMIN =
    "Klappt es dann immer noch nicht, frag die Person, die eure Installation betreut.";

// The host as named in sentences: with a port that is not the default.
std::string host_text(const url::Url& address) {
  // An address that yields no host text is named by its whole href, so a sentence never names an
  // empty host.
  std::string host = address.host_with_port();
  return host.empty() ? address.href() : host;
}

// Retry and list are always offered, in that order. The trust button is added third, and only when
// the standing allows trusting.
std::vector<shell::ErrorPage::Button> buttons(bool may_trust) {
  std::vector<shell::ErrorPage::Button> list = {{shell::ErrorPageAction::retry, RETRY},
                                                {shell::ErrorPageAction::list, LIST}};
  if (may_trust) list.push_back({shell::ErrorPageAction::trust, TRUST});
  return list;
}

// What is wrong with the certificate the failure came with, one sentence
// each.
std::vector<std::string> problem_sentences(const shell::LoadFailure& failure) {
  // Precondition: `failure.certificate` holds a value. Only `tls_page` calls this, and
  // `failed_load_page` reaches `tls_page` only after checking for the certificate.
  const shell::TlsProblems& problems = failure.problems;
  const shell::Certificate& certificate = *failure.certificate;
  std::vector<std::string> sentences;
  if (problems.unknown_authority) {
    // A certificate counts as self-signed when its subject equals its issuer. An empty subject is
    // excluded so that two empty names do not count.
    const bool self_signed =
        !certificate.subject.empty() && certificate.subject == certificate.issuer;
    sentences.push_back(self_signed
                            ? "Das Zertifikat des Servers ist selbst signiert: Keine Stelle, "
                              "die dein System kennt, bestätigt es."
                            : "Das Zertifikat des Servers stammt von einer Stelle, die dein "
                              "System nicht kennt.");
  }
  // Names the hostname without a port, unlike `host_text`, because the mismatch is about the
  // certificate's names.
  if (problems.other_host)
    sentences.push_back("Das Zertifikat gilt für einen anderen Namen als " +
                        failure.address.hostname() + ".");
  if (problems.expired) sentences.push_back("Das Zertifikat ist abgelaufen.");
  if (problems.not_yet_valid) sentences.push_back("Das Zertifikat ist noch nicht gültig.");
  if (problems.revoked) sentences.push_back("Das Zertifikat wurde zurückgezogen.");
  if (problems.insecure)
    sentences.push_back("Das Zertifikat verwendet ein Verfahren, das nicht mehr sicher ist.");
  // Fallback sentence: it is added when no specific flag produced a sentence, so the list is never
  // empty. It is also added after the specific sentences when `other` is set. With `expired` and
  // `other` set, the result is the expiry sentence followed by the general one.
  if (sentences.empty() || problems.other)
    sentences.push_back("Das Zertifikat des Servers ist nicht in Ordnung.");
  return sentences;
}

// Joins with one space between sentences and none at the ends: {"A.", "B."} gives "A. B.", and an
// empty list gives "".
std::string joined(const std::vector<std::string>& sentences) {
  std::string text;
  for (const auto& sentence : sentences) {
    if (!text.empty()) text += ' ';
    text += sentence;
  }
  return text;
}

// Label and value rows for the page's details. Each row is left out when its source is empty, so a
// certificate with nothing known yields no rows at all.
std::vector<std::pair<std::string, std::string>> certificate_details(
    const shell::Certificate& certificate) {
  std::vector<std::pair<std::string, std::string>> details;
  if (!certificate.subject.empty()) details.emplace_back("Ausgestellt für", certificate.subject);
  if (!certificate.issuer.empty()) details.emplace_back("Ausgestellt von", certificate.issuer);
  // The validity row appears when at least one bound is known. Both bounds give "vom X bis Y",
  // only the end gives "bis Y", and only the start gives "vom X".
  if (certificate.not_before || certificate.not_after) {
    std::string period;
    if (certificate.not_before) period = "vom " + utc_time_text(*certificate.not_before);
    if (certificate.not_after) {
      if (!period.empty()) period += ' ';
      period += "bis " + utc_time_text(*certificate.not_after);
    }
    details.emplace_back("Gültig", period);
  }
  if (!certificate.sha256.empty())
    details.emplace_back("SHA-256-Fingerabdruck", fingerprint_text(certificate.sha256));
  return details;
}

// A certificate the server sent was not accepted.
shell::ErrorPage tls_page(const shell::LoadFailure& failure, CertificateStanding standing) {
  // The problem sentences are computed once and close the first paragraph in both the changed and
  // the unchanged wording.
  const std::string host = host_text(failure.address);
  shell::ErrorPage page;
  std::string what = joined(problem_sentences(failure));
  if (standing.changed) {
    page.title = "Das Zertifikat von " + host + " hat sich geändert";
    page.paragraphs.push_back("Du hast einem anderen Zertifikat für " +
                              failure.address.hostname() +
                              " vertraut. Der Server zeigt jetzt dieses hier, deshalb lädt die "
                              "App die Seite nicht. " +
                              what);
  } else {
    page.title = "Die Verbindung zu " + host + " ist nicht sicher";
    page.paragraphs.push_back("Die App kann nicht prüfen, ob sie wirklich mit " + host +
                              " verbunden ist. " + what);
  }
  // The advice is chosen with `may_trust` checked first. A page the person may not trust never
  // gets the comparison advice, even when `changed` is set.
  if (!standing.may_trust) {
    page.paragraphs.push_back(
        "Die Seite gehört zu keiner deiner Installationen. Die App öffnet sie nur mit einem "
        "Zertifikat, dem dein System vertraut.");
  } else if (standing.changed) {
    page.paragraphs.push_back(
        "Vertraue dem neuen Zertifikat nur, wenn du sicher weißt, dass es erneuert wurde: "
        "Vergleiche den Fingerabdruck mit dem, den dir die Person nennt, die eure Installation "
        "betreut.");
  } else {
    page.paragraphs.push_back(
        "Hat eure Installation ein eigenes Zertifikat, vergleiche den Fingerabdruck unten mit "
        "dem, den dir die Person nennt, die sie betreut. Nur wenn beide gleich sind, vertraue "
        "dem Zertifikat.");
  }
  // Dereferences the certificate under the same precondition as `problem_sentences`.
  page.details = certificate_details(*failure.certificate);
  // Only this path sets buttons before `failed_load_page` checks them, which is how the trust
  // button survives that check.
  page.buttons = buttons(standing.may_trust);
  return page;
}

}  // namespace

// Only a cancelled or an interrupted load keeps the page that is shown; every other error value
// yields an error page.
bool shows_error_page(shell::LoadError error) {
  switch (error) {
    case shell::LoadError::cancelled:
    case shell::LoadError::interrupted:
      return false;
    default:
      return true;
  }
}

shell::ErrorPage failed_load_page(const shell::LoadFailure& failure,
                                  CertificateStanding standing) {
  // The host text is computed once and shared by every case's title and sentences.
  const std::string host = host_text(failure.address);
  shell::ErrorPage page;
  switch (failure.error) {
    case shell::LoadError::tls:
      // A TLS failure that came with a certificate gets the certificate page. Without a
      // certificate, it falls through to the plain no-secure-connection text below.
      if (failure.certificate) {
        page = tls_page(failure, standing);
        break;
      }
      // No certificate came: the secure connection never came about (a
      // server that speaks no TLS at that port, say).
      page.title = "Keine sichere Verbindung zu " + host;
      page.paragraphs = {"Die App konnte mit " + host +
                             " keine sichere Verbindung aufbauen. Vielleicht antwortet dort kein "
                             "Server für https-Adressen.",
                         "Prüfe, ob die Adresse stimmt, und versuch es noch einmal. " +
                             std::string(ASK_ADMIN)};
      break;
    case shell::LoadError::refused:
      page.title = "Keine Verbindung zu " + host;
      page.paragraphs = {host + " hat die Verbindung abgelehnt. Vielleicht läuft der Server "
                                "gerade nicht oder wird neu gestartet.",
                         std::string("Versuch es gleich noch einmal. ") + ASK_ADMIN};
      break;
    case shell::LoadError::reset:
      page.title = "Die Verbindung zu " + host + " ist abgebrochen";
      page.paragraphs = {"Die Verbindung ist abgebrochen, bevor die Seite ganz geladen war.",
                         "Prüfe deine Internetverbindung und versuch es noch einmal."};
      break;
    case shell::LoadError::host_not_found:
      page.title = failure.address.hostname() + " wurde nicht gefunden";
      page.paragraphs = {"Die App findet keinen Server mit dem Namen " +
                             failure.address.hostname() + ".",
                         "Prüfe, ob die Adresse richtig geschrieben ist und ob dein Gerät mit "
                         "dem Internet verbunden ist. Dann versuch es noch einmal."};
      break;
    case shell::LoadError::timed_out:
      page.title = host + " antwortet nicht";
      page.paragraphs = {host + " hat zu lange nicht geantwortet. Vielleicht ist der Server "
                                "gerade überlastet.",
                         "Prüfe deine Internetverbindung und versuch es noch einmal."};
      break;
    case shell::LoadError::blocked_port:
      page.title = "Keine Verbindung zu " + host;
      page.paragraphs = {"Mit diesem Port verbindet sich die App aus Sicherheitsgründen nicht.",
                         "Prüfe, ob die Adresse stimmt. " + std::string(ASK_ADMIN)};
      break;
    // These values get the general text, so a caller that calls this without asking
    // `shows_error_page` first still gets a complete page.
    case shell::LoadError::cancelled:
    case shell::LoadError::interrupted:
    case shell::LoadError::other:
      page.title = "Die Seite wurde nicht geladen";
      page.paragraphs = {"Beim Laden von " + host + " ist ein Fehler aufgetreten.",
                         std::string("Versuch es noch einmal. ") + ASK_ADMIN};
      break;
  }
  // Every case except the certificate page leaves buttons empty and therefore gets retry and list
  // without trust.
  if (page.buttons.empty()) page.buttons = buttons(false);
  // Address and place are set after the switch, so every case carries them, including the page
  // built by `tls_page`.
  page.address = failure.address;
  page.place = place_text(failure.address);
  return page;
}

shell::ErrorPage crashed_page(const url::Url& address, shell::ReachedBy reached) {
  shell::ErrorPage page;
  page.address = address;
  page.place = place_text(address);
  page.title = "Die Seite ist abgestürzt.";
  // The wording depends only on how the page was reached. Any reach other than a form means the
  // page crashed again within the recovery's reload limit.
  if (reached == shell::ReachedBy::form) {
    page.paragraphs = {
        "Die Seite war die Antwort auf ein abgeschicktes Formular. Damit nichts doppelt "
        "abgeschickt wird, lädt die App sie nicht von selbst neu.",
        "„Erneut versuchen“ lädt die Adresse neu, ohne das Formular noch einmal zu senden."};
  } else {
    page.paragraphs = {
        "Kurz zuvor ist in diesem Fenster schon eine Seite abgestürzt, deshalb lädt die App "
        "diese nicht von selbst neu.",
        "Mit „Erneut versuchen“ lädst du sie neu, mit „Zur Liste“ kommst du zu deinen "
        "Installationen."};
  }
  // A crashed page never offers trust, whatever certificate it had.
  page.buttons = buttons(false);
  return page;
}

std::string place_text(const url::Url& address) {
  if (config::is_local(address)) return "Startseite der App";
  std::string place = host_text(address);
  if (address.host() && !address.has_opaque_path()) {
    const std::string path = address.pathname();
    if (path != "/") place += path;
  }
  return place;
}

// Each byte becomes two upper-case hex digits, high nibble first, with a colon between bytes:
// {0xAB, 0x01} gives "AB:01". An empty digest gives "".
std::string fingerprint_text(const std::vector<std::uint8_t>& digest) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string text;
  for (std::uint8_t byte : digest) {
    if (!text.empty()) text += ':';
    text += HEX[byte >> 4];
    text += HEX[byte & 0x0f];
  }
  return text;
}

std::string utc_time_text(std::int64_t seconds_since_epoch) {
  using namespace std::chrono;
  const sys_seconds time{seconds{seconds_since_epoch}};
  // `floor` rounds toward the earlier day, so negative times land on the day before instead of
  // rounding toward zero. The remainder `time - day` therefore always lies within one day.
  const sys_days day = floor<days>(time);
  const year_month_day date{day};
  const hh_mm_ss clock{time - day};
  // Seconds are dropped rather than rounded: 86399 gives "01.01.1970, 23:59 UTC". The buffer has
  // ample room for this format.
  char text[48];
  std::snprintf(text, sizeof text, "%02u.%02u.%04d, %02d:%02d UTC",
                static_cast<unsigned>(date.day()), static_cast<unsigned>(date.month()),
                static_cast<int>(date.year()), static_cast<int>(clock.hours().count()),
                static_cast<int>(clock.minutes().count()));
  return text;
}

}  // namespace app

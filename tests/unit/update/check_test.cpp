// The update check's decision table, driven by a scripted update service and
// the fake shell's dialogs, and the delivered build with the switch off.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fake_shell.h"
#include "update/update.h"

namespace {

using common::Error;
using common::Result;
using update::Update;

struct ScriptedService : update::UpdateService {
  Result<std::optional<Update>> check_answer = std::optional<Update>();
  Result<std::vector<std::uint8_t>> download_answer = std::vector<std::uint8_t>{1, 2, 3};
  Result<void> install_answer;

  std::vector<std::string> calls;
  std::vector<std::uint8_t> installed_package;

  Result<std::optional<Update>> check() override {
    calls.push_back("check");
    return check_answer;
  }
  Result<std::vector<std::uint8_t>> download(const Update& update) override {
    calls.push_back("download " + update.version);
    return download_answer;
  }
  Result<void> install(const Update& update, const std::vector<std::uint8_t>& package) override {
    calls.push_back("install " + update.version);
    installed_package = package;
    return install_answer;
  }
};

struct Shown {
  std::string title;
  std::string text;
  bool two_buttons;
};

bool operator==(const Shown& a, const Shown& b) {
  return a.title == b.title && a.text == b.text && a.two_buttons == b.two_buttons;
}
std::ostream& operator<<(std::ostream& out, const Shown& s) {
  return out << "{" << s.title << " | " << s.text << " | " << (s.two_buttons ? "2" : "1") << "}";
}

const Shown kOffer{"Update verf\xC3\xBCgbar",
                   "Tolva 0.2.0 ist verf\xC3\xBCgbar, installiert ist 0.1.0. Die App startet nach "
                   "der Installation neu.",
                   true};
Shown install_failed(const std::string& why) {
  return {"Updates", "Das Update lie\xC3\x9F sich nicht installieren: " + why, false};
}
Shown check_failed(const std::string& why) {
  return {"Updates", "Die Suche nach Updates ist fehlgeschlagen: " + why, false};
}

std::vector<Shown> shown(const fake::FakeApp& app) {
  std::vector<Shown> out;
  for (const auto& dialog : app.dialogs) {
    EXPECT_EQ(dialog.kind, shell::Dialog::Kind::info);
    if (dialog.buttons) {
      EXPECT_EQ(dialog.buttons->first, "Jetzt installieren");
      EXPECT_EQ(dialog.buttons->second, "Sp\xC3\xA4ter");
    }
    out.push_back({dialog.title, dialog.text, dialog.buttons.has_value()});
  }
  return out;
}

TEST(UpdateCheck, SwitchedOnFollowsTheDecisionTable) {
  const auto offered = std::optional<Update>(Update{"0.2.0"});
  struct Case {
    std::string name;
    bool interactive;
    Result<std::optional<Update>> check;
    bool accept;
    Result<std::vector<std::uint8_t>> download;
    Result<void> install;
    std::vector<Shown> dialogs;
    std::vector<std::string> calls;
    int restarts;
  };
  const std::vector<std::uint8_t> package{1, 2, 3};
  const std::vector<Case> cases = {
      {"failed check, interactive",
       true,
       Error{"Server antwortet nicht"},
       false,
       package,
       {},
       {check_failed("Server antwortet nicht")},
       {"check"},
       0},
      {"failed check, silent",
       false,
       Error{"Server antwortet nicht"},
       false,
       package,
       {},
       {},
       {"check"},
       0},
      {"no newer release, interactive",
       true,
       std::optional<Update>(),
       false,
       package,
       {},
       {{"Updates", "Du hast die neueste Version (0.1.0).", false}},
       {"check"},
       0},
      {"no newer release, silent",
       false,
       std::optional<Update>(),
       false,
       package,
       {},
       {},
       {"check"},
       0},
      {"offer refused, interactive", true, offered, false, package, {}, {kOffer}, {"check"}, 0},
      {"offer refused, silent", false, offered, false, package, {}, {kOffer}, {"check"}, 0},
      {"signature does not verify, silent",
       false,
       offered,
       true,
       Error{"Signatur ung\xC3\xBCltig"},
       {},
       {kOffer, install_failed("Signatur ung\xC3\xBCltig")},
       {"check", "download 0.2.0"},
       0},
      {"download fails, interactive",
       true,
       offered,
       true,
       Error{"Verbindung abgebrochen"},
       {},
       {kOffer, install_failed("Verbindung abgebrochen")},
       {"check", "download 0.2.0"},
       0},
      {"installation fails",
       true,
       offered,
       true,
       package,
       Error{"kein Schreibrecht"},
       {kOffer, install_failed("kein Schreibrecht")},
       {"check", "download 0.2.0", "install 0.2.0"},
       0},
      {"installed, silent",
       false,
       offered,
       true,
       package,
       {},
       {kOffer},
       {"check", "download 0.2.0", "install 0.2.0"},
       1},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake::FakeApp app;
    app.dialog_answer = c.accept;
    ScriptedService service;
    service.check_answer = c.check;
    service.download_answer = c.download;
    service.install_answer = c.install;

    update::check_with(app, c.interactive, /*configured=*/true, &service);

    EXPECT_EQ(shown(app), c.dialogs);
    EXPECT_EQ(service.calls, c.calls);
    EXPECT_EQ(app.restarts, c.restarts);
    if (c.calls.size() == 3) {
      EXPECT_EQ(service.installed_package, package);
    }
  }
}

TEST(UpdateCheck, SwitchedOnWithoutServiceReportsAFailedCheckWhenAsked) {
  fake::FakeApp silent;
  update::check_with(silent, false, true, nullptr);
  EXPECT_TRUE(silent.dialogs.empty());

  fake::FakeApp asked;
  update::check_with(asked, true, true, nullptr);
  EXPECT_EQ(shown(asked), std::vector<Shown>{check_failed("kein Update-Dienst eingerichtet")});
  EXPECT_EQ(asked.restarts, 0);
}

TEST(UpdateCheck, SwitchedOffNeverAsksTheService) {
  struct Case {
    bool interactive;
    std::vector<Shown> dialogs;
  };
  const std::vector<Case> cases = {
      {false, {}},
      {true,
       {{"Updates", "Automatische Updates sind in diesem Build nicht eingerichtet. Version 0.1.0.",
         false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.interactive ? "interactive" : "silent");
    fake::FakeApp app;
    ScriptedService service;
    service.check_answer = std::optional<Update>(Update{"9.9.9"});
    update::check_with(app, c.interactive, /*configured=*/false, &service);
    EXPECT_EQ(shown(app), c.dialogs);
    EXPECT_TRUE(service.calls.empty());
    EXPECT_EQ(app.restarts, 0);
  }
}

TEST(UpdateCheck, DeliveredBuildOnlyTellsWhenAsked) {
  static_assert(!update::CONFIGURED, "the delivered build has automatic updates off");

  fake::FakeApp app;
  update::check(app, false);
  EXPECT_TRUE(app.dialogs.empty());

  // The version text is made anew from the package version, suffixes included.
  app.version = *config::SemVer::parse("2.0.1-beta.3+7");
  update::check(app, true);
  const Shown not_set_up{"Updates",
                         "Automatische Updates sind in diesem Build nicht eingerichtet. "
                         "Version 2.0.1-beta.3+7.",
                         false};
  EXPECT_EQ(shown(app), std::vector<Shown>{not_set_up});
}

}  // namespace

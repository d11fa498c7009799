// The permission policy by origin, kind and window, the question's text for
// each kind, the origins handed to new web processes, and the answers the
// person gave during the run.
#include "app/permissions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "fake_shell.h"
#include "installations/store.h"

namespace {

using shell::Permission;
using Answer = shell::PermissionDecision::Answer;

// Turns a test address into a url::Url, and throws with the text when it does not parse, so a
// mistyped case fails loudly instead of being judged as some other address.
url::Url parse(const std::string& text) {
  auto parsed = url::parse(text);
  if (!parsed) throw std::invalid_argument("test address does not parse: " + text);
  return *parsed;
}

Installations record() {
  Installations installations;
  installations.list = {"https://a.example/app", "http://127.0.0.1:8080", "https://a.example/other"};
  return installations;
}

// One row of the rule table: the page address, the kind asked for, whether the request comes from
// the window "main", and the answer expected.
struct RuleCase {
  const char* page;
  Permission kind;
  bool main_window;
  Answer expected;
};

// The kinds other than notifications, which the rule turns into a question in the main window on a
// known origin.
constexpr Permission ASKED[] = {Permission::microphone, Permission::camera,
                                Permission::camera_and_microphone, Permission::screen,
                                Permission::location, Permission::clipboard,
                                Permission::device_list};

// Each row builds a fresh record(), so no row's outcome depends on an earlier one.
TEST(PermissionRule, ByOriginKindAndWindow) {
  const RuleCase cases[] = {
      // Notifications: every page of a known origin, in any window.
      {"https://a.example/app/chat", Permission::notifications, true, Answer::allow},
      {"https://a.example/app/chat", Permission::notifications, false, Answer::allow},
      // The origin counts, not the installation's path.
      {"https://a.example/elsewhere", Permission::notifications, true, Answer::allow},
      {"http://127.0.0.1:8080/x?y#z", Permission::notifications, true, Answer::allow},
      // Another scheme, host or port is another origin.
      {"http://a.example/app", Permission::notifications, true, Answer::deny},
      {"https://b.example/app", Permission::notifications, true, Answer::deny},
      {"https://sub.a.example/app", Permission::notifications, true, Answer::deny},
      {"http://127.0.0.1:8081/", Permission::notifications, true, Answer::deny},
      {"http://127.0.0.1/", Permission::notifications, false, Answer::deny},
      // The start page, and addresses without an origin of their own.
      {"app://localhost/index.html", Permission::notifications, true, Answer::deny},
      {"about:blank", Permission::notifications, true, Answer::deny},
      {"data:text/html,x", Permission::microphone, true, Answer::deny},
      // The other kinds: asked in the window "main", denied elsewhere.
      {"https://a.example/app", Permission::microphone, true, Answer::ask},
      {"https://a.example/app", Permission::microphone, false, Answer::deny},
      {"https://b.example/", Permission::microphone, true, Answer::deny},
  };
  for (const auto& each : cases) {
    EXPECT_EQ(app::permission_rule(record(), parse(each.page), each.kind, each.main_window),
              each.expected)
        << each.page << " kind " << static_cast<int>(each.kind) << " main " << each.main_window;
  }
  // For every kind in ASKED, the loopback origin gets a question in the main window and a denial
  // in any other, while the unknown origin c.example is denied even in the main window.
  for (Permission kind : ASKED) {
    EXPECT_EQ(app::permission_rule(record(), parse("http://127.0.0.1:8080/"), kind, true),
              Answer::ask);
    EXPECT_EQ(app::permission_rule(record(), parse("http://127.0.0.1:8080/"), kind, false),
              Answer::deny);
    EXPECT_EQ(app::permission_rule(record(), parse("https://c.example/"), kind, true),
              Answer::deny);
  }
}

// An empty Installations passed as {} has no origin, so even notifications, which any window gets
// on a known origin, are denied.
TEST(PermissionRule, AnEmptyListKnowsNoOrigin) {
  EXPECT_EQ(app::permission_rule({}, parse("https://a.example/app"), Permission::notifications,
                                 true),
            Answer::deny);
}

// The path /app/x of the page never shows in the text: only the host is named, and the button pair
// holds the allowing label first and the refusing label second.
TEST(PermissionQuestion, NamesTheHostAndWhatThePageWants) {
  const std::pair<Permission, const char*> cases[] = {
      {Permission::microphone, "a.example möchte dein Mikrofon verwenden."},
      {Permission::camera, "a.example möchte deine Kamera verwenden."},
      {Permission::camera_and_microphone,
       "a.example möchte deine Kamera und dein Mikrofon verwenden."},
      {Permission::screen, "a.example möchte deinen Bildschirm verwenden."},
      {Permission::location, "a.example möchte deinen Standort verwenden."},
      {Permission::clipboard, "a.example möchte die Zwischenablage verwenden."},
      {Permission::device_list, "a.example möchte deine Geräteliste verwenden."},
  };
  for (const auto& [kind, text] : cases) {
    const shell::Dialog dialog = app::permission_question(parse("https://a.example/app/x"), kind);
    EXPECT_EQ(dialog.title, "Zugriff erlauben?");
    EXPECT_EQ(dialog.text, text);
    ASSERT_TRUE(dialog.buttons);
    EXPECT_EQ(dialog.buttons->first, "Erlauben");
    EXPECT_EQ(dialog.buttons->second, "Ablehnen");
  }
  // A port that is not the scheme's default belongs to the host the person reads.
  EXPECT_EQ(app::permission_question(parse("http://127.0.0.1:8080/"), Permission::microphone).text,
            "127.0.0.1:8080 möchte dein Mikrofon verwenden.");
}

TEST(NotificationOrigins, EachOriginOfTheListOnce) {
  Installations installations = record();
  installations.list.push_back("not an address");
  installations.list.push_back("HTTPS://A.EXAMPLE:443/third");
  EXPECT_EQ(app::notification_origins(installations),
            (std::vector<std::string>{"https://a.example", "http://127.0.0.1:8080"}));
  EXPECT_TRUE(app::notification_origins({}).empty());
}

// Holds a main window, a second window named "window-1", and one answers store shared by every
// call of one test; record() is rebuilt for each call, so earlier answers survive only through
// answers.
struct Decide {
  fake::FakeWindow main{"main"};
  fake::FakeWindow opened{"window-1"};
  std::shared_ptr<app::PermissionAnswers> answers = std::make_shared<app::PermissionAnswers>();

  shell::PermissionDecision operator()(const shell::Window& window, const std::string& page,
                                       Permission kind) {
    return app::decide_permission(record(), answers, window, {kind, parse(page)});
  }
};

TEST(DecidePermission, AQuestionRemembersTheAnswerForThatOriginAndKind) {
  Decide decide;
  auto asked = decide(decide.main, "https://a.example/app", Permission::microphone);
  ASSERT_EQ(asked.answer, Answer::ask);
  EXPECT_EQ(asked.question.text, "a.example möchte dein Mikrofon verwenden.");
  // The ask decision carries a callback that stores the person's choice in answers for this origin
  // and kind.
  ASSERT_TRUE(asked.answered);
  asked.answered(true);

  EXPECT_EQ(decide(decide.main, "https://a.example/elsewhere", Permission::microphone).answer,
            Answer::allow);
  // Another kind, or another origin, is asked on its own.
  EXPECT_EQ(decide(decide.main, "https://a.example/app", Permission::camera).answer, Answer::ask);
  EXPECT_EQ(decide(decide.main, "http://127.0.0.1:8080/", Permission::microphone).answer,
            Answer::ask);
  // A window opened for a page is never asked for, whatever was answered.
  EXPECT_EQ(decide(decide.opened, "https://a.example/app", Permission::microphone).answer,
            Answer::deny);

  // A refusal is remembered like an approval: the next request for location from the same origin
  // is denied without asking again.
  auto refused = decide(decide.main, "https://a.example/app", Permission::location);
  ASSERT_EQ(refused.answer, Answer::ask);
  refused.answered(false);
  EXPECT_EQ(decide(decide.main, "https://a.example/app", Permission::location).answer,
            Answer::deny);
}

// Notifications skip the answers store entirely: a known origin is allowed in both windows, and an
// unknown one is denied.
TEST(DecidePermission, ANotificationIsNeverAQuestion) {
  Decide decide;
  EXPECT_EQ(decide(decide.main, "https://a.example/app", Permission::notifications).answer,
            Answer::allow);
  EXPECT_EQ(decide(decide.opened, "https://a.example/app", Permission::notifications).answer,
            Answer::allow);
  EXPECT_EQ(decide(decide.main, "https://b.example/", Permission::notifications).answer,
            Answer::deny);
}

// The policy is made before any store is registered and still sees one registered later, so it
// looks the store up in the registry at each call instead of keeping a copy.
TEST(PermissionPolicy, FollowsTheListOfTheStore) {
  fake::FakeApp app;
  // No store registered: nothing is known.
  shell::PermissionPolicy policy = app::permission_policy(app);
  fake::FakeWindow main{"main"};
  EXPECT_EQ(policy.decide(main, {Permission::notifications, parse("https://a.example/")}).answer,
            Answer::deny);
  EXPECT_TRUE(policy.notification_origins().empty());

  // An installation added or forgotten while the app runs counts from the
  // next question on.
  char pattern[] = "/tmp/tolva-permissions-XXXXXX";
  // mkdtemp replaces the trailing XXXXXX in the pattern with a new directory's name, so a store
  // loaded there starts with no installations file.
  const std::filesystem::path directory = mkdtemp(pattern);
  auto store = installations::Store::load(directory);
  app.registry.manage(store);
  store->update([](Installations& record) { record.remember("https://a.example/app"); });
  EXPECT_EQ(policy.decide(main, {Permission::notifications, parse("https://a.example/")}).answer,
            Answer::allow);
  EXPECT_EQ(policy.notification_origins(), std::vector<std::string>{"https://a.example"});
  // Forgetting the only entry of that origin takes the origin away again: the next decision is a
  // denial and the origin list is empty.
  store->update([](Installations& record) { record.forget("https://a.example/app"); });
  EXPECT_EQ(policy.decide(main, {Permission::notifications, parse("https://a.example/")}).answer,
            Answer::deny);
  EXPECT_TRUE(policy.notification_origins().empty());
  std::filesystem::remove_all(directory);
}

}  // namespace

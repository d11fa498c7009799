// The app's command dispatcher against the fake shell: which names it takes,
// how it gathers "url", and what each command answers.
#include "app/dispatcher.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "app/state.h"
#include "fake_shell.h"
#include "installations/store.h"

namespace {

namespace fs = std::filesystem;
using shell::Json;

// One call: the answer it got, if any, and how often it was answered.
struct Call {
  // The answers live in a shared vector that the respond lambda captures by value. The responder
  // keeps recording even if the request is copied or outlives this Call. Tests count the entries
  // to check that a call was answered exactly once.
  shell::CommandRequest request;
  std::shared_ptr<std::vector<common::Result<Json>>> answers =
      std::make_shared<std::vector<common::Result<Json>>>();

  Call(std::string name, std::variant<Json, std::vector<std::uint8_t>> args,
       std::shared_ptr<shell::Window> window) {
    request.name = std::move(name);
    request.args = std::move(args);
    request.window = std::move(window);
    request.respond = [answers = answers](common::Result<Json> answer) {
      answers->push_back(std::move(answer));
    };
  }
};

struct DispatcherTest : ::testing::Test {
  // The directory name joins the process id and the test name, so parallel runs and different
  // tests never share a store file. Leftovers from an earlier run are removed before loading. The
  // dispatcher reaches the store and the pending link through app.states(), so both are registered
  // here.
  DispatcherTest() {
    dir = fs::temp_directory_path() / ("tolva-dispatch-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    store = installations::Store::load(dir);
    app.registry.manage(store);
    app.registry.manage(pending);
    main = app.add_window("main");
  }
  ~DispatcherTest() override { fs::remove_all(dir); }

  // Dispatches and runs the background tasks; answers whether it was handled.
  bool call(Call& call) {
    // dispatch can hand work to spawn. Running the queue here makes answers given from tasks
    // present by the time call returns.
    bool handled = app::dispatch(app, call.request);
    app.run_tasks();
    return handled;
  }

  // The single answer of a handled call.
  common::Result<Json> answer(const std::string& name, Json args = Json::object()) {
    Call c(name, std::move(args), main);
    EXPECT_TRUE(call(c)) << name;
    EXPECT_EQ(c.answers->size(), 1u) << name;
    // When no answer arrived, an error is returned, so the test fails on its value instead of
    // reading an empty vector.
    return c.answers->empty() ? common::Error{"no answer"} : c.answers->front();
  }

  fs::path file() const { return dir / "installations.json"; }

  fake::FakeApp app;
  fs::path dir;
  std::shared_ptr<installations::Store> store;
  std::shared_ptr<app::PendingLink> pending = std::make_shared<app::PendingLink>();
  std::shared_ptr<fake::FakeWindow> main;
};

TEST_F(DispatcherTest, OnlyTheSixNamesAreHandled) {
  // Names differing by case or a trailing space, an empty name, and names not in the dispatcher's
  // set are each left unhandled.
  for (const char* name : {"App_info", "INSTALLATIONS", "app_info ", "", "remember", "window:title"}) {
    Call c(name, Json::object(), main);
    EXPECT_FALSE(call(c)) << name;
    EXPECT_TRUE(c.answers->empty()) << name;  // the responder stays untouched
  }
}

TEST_F(DispatcherTest, AppInfoHasPlatformThenVersion) {
  auto info = answer("app_info", Json("ignored"));
  ASSERT_TRUE(info);
  EXPECT_EQ(info.value().dump(), R"({"platform":"linux","version":"0.1.0"})");
}

TEST_F(DispatcherTest, InstallationsAnswersTheCompactRecord) {
  auto record = answer("installations");
  ASSERT_TRUE(record);
  EXPECT_EQ(record.value().dump(), R"({"list":[],"last":null,"standard":null})");
}

TEST_F(DispatcherTest, PendingLinkIsTakenOnce) {
  *pending->route.lock() = "pair?code=1";
  EXPECT_EQ(answer("take_pending_link").value(), Json("pair?code=1"));
  EXPECT_EQ(answer("take_pending_link").value(), Json(nullptr));
}

// The route's lock is held while an exception unwinds through it. After that, take_pending_link
// answers null instead of taking the route, and the route can still be read unchanged.
TEST_F(DispatcherTest, PoisonedPendingLinkAnswersNullAndKeepsTheRoute) {
  *pending->route.lock() = "switch";
  try {
    auto lock = pending->route.lock();
    throw std::runtime_error("holder failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(answer("take_pending_link").value(), Json(nullptr));
  EXPECT_EQ(*pending->route.lock(), "switch");
}

TEST_F(DispatcherTest, RememberAnswersFromItsTaskAndSetsTheCookie) {
  // The address has surrounding spaces, an uppercase scheme and host, the default port 443 and a
  // trailing slash. The expected answer has none of these, and the extra key is ignored.
  Call c("remember_installation", Json{{"url", " HTTPS://Tolva.Example:443/x/ "}, {"extra", 1}}, main);
  EXPECT_TRUE(app::dispatch(app, c.request));
  // Right after dispatch nothing has answered, because the work runs in a spawned task.
  EXPECT_TRUE(c.answers->empty());  // handled long before it is answered
  app.run_tasks();
  ASSERT_EQ(c.answers->size(), 1u);
  EXPECT_EQ(c.answers->front().value(), Json("https://tolva.example/x"));
  ASSERT_EQ(main->cookies.size(), 1u);
  // The cookie value is the fake's platform and version, and its domain is the normalised host.
  EXPECT_EQ(main->cookies[0].value, "linux/0.1.0");
  EXPECT_EQ(main->cookies[0].domain, "tolva.example");
  EXPECT_EQ(store->get().list, std::vector<std::string>{"https://tolva.example/x"});
}

TEST_F(DispatcherTest, RememberWithoutNormalFormAnswersNull) {
  // An ftp address has no normal form, so the answer is null. No cookie is set and no store file
  // is written.
  EXPECT_EQ(answer("remember_installation", Json{{"url", "ftp://x"}}).value(), Json(nullptr));
  EXPECT_TRUE(main->cookies.empty());
  EXPECT_FALSE(fs::exists(file()));
}

TEST_F(DispatcherTest, BadUrlArgumentsAreRejectedBeforeAnythingChanges) {
  store->update([](Installations& r) { r.remember("https://a.example"); });
  // The file's write time is taken after one update has created it. Comparing it at the end shows
  // that no rejected call wrote the file.
  auto before = fs::last_write_time(file());
  struct Case {
    const char* command;
    std::variant<Json, std::vector<std::uint8_t>> args;
    const char* mentions;
  };
  // Each case's error must name "url" and the specific problem. A missing or null url is rejected
  // for forget, a missing url for remember names the command, and raw byte arguments are rejected
  // even when empty.
  const Case cases[] = {
      {"forget_installation", Json::object(), "url"},
      {"forget_installation", Json{{"url", nullptr}}, "url"},
      {"forget_installation", Json{{"url", 5}}, "string"},
      {"forget_installation", Json{{"url", Json::array({"https://a.example"})}}, "array"},
      {"remember_installation", Json{{"url", true}}, "boolean"},
      {"remember_installation", Json::object(), "remember_installation"},
      {"set_standard_installation", Json{{"url", Json::object()}}, "object"},
      {"forget_installation", std::vector<std::uint8_t>{'{', '}'}, "raw bytes"},
      {"set_standard_installation", std::vector<std::uint8_t>{}, "raw bytes"},
  };
  for (const auto& c : cases) {
    Call call_(c.command, c.args, main);
    EXPECT_TRUE(call(call_));
    ASSERT_EQ(call_.answers->size(), 1u);
    ASSERT_FALSE(call_.answers->front()) << c.command;
    const auto& error = call_.answers->front().error();
    EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    EXPECT_NE(error.find("url"), std::string::npos) << error;
  }
  EXPECT_EQ(store->get().list, std::vector<std::string>{"https://a.example"});
  EXPECT_EQ(fs::last_write_time(file()), before);
  EXPECT_TRUE(main->cookies.empty());
}

TEST_F(DispatcherTest, StandardAndForgetAnswerNull) {
  store->update([](Installations& r) {
    r.remember("https://b.example");
    r.remember("https://a.example");
  });
  EXPECT_EQ(answer("set_standard_installation", Json{{"url", "https://b.example"}}).value(), Json(nullptr));
  EXPECT_EQ(store->get().standard, "https://b.example");
  // An empty object and "url": null both clear the standard.
  for (Json args : {Json::object(), Json{{"url", nullptr}}}) {
    store->update([](Installations& r) { r.set_standard("https://b.example"); });
    EXPECT_EQ(answer("set_standard_installation", args).value(), Json(nullptr));
    EXPECT_EQ(store->get().standard, std::nullopt);
  }
  EXPECT_EQ(answer("forget_installation", Json{{"url", "https://a.example"}}).value(), Json(nullptr));
  EXPECT_EQ(store->get().list, std::vector<std::string>{"https://b.example"});
}

TEST_F(DispatcherTest, CommandsWithoutTheirStateAreRejected) {
  // A bare FakeApp has no state registered. Each command is still handled, but it answers with an
  // error.
  fake::FakeApp bare;
  auto window = bare.add_window("main");
  for (const char* name : {"installations", "take_pending_link", "forget_installation", "remember_installation"}) {
    Call c(name, Json{{"url", "https://a.example"}}, window);
    EXPECT_TRUE(app::dispatch(bare, c.request));
    bare.run_tasks();
    ASSERT_EQ(c.answers->size(), 1u) << name;
    EXPECT_FALSE(c.answers->front()) << name;
  }
}

}  // namespace

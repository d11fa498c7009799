// App links to routes, show_start, the app-link listener and a second launch,
// against the fake shell.
#include "app/routes.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "app/state.h"
#include "fake_shell.h"

namespace {

using Calls = std::vector<std::string>;

// Fixture with a fake app that has a window named "main" and a registered PendingLink, so route
// and show_start find both.
struct RoutesTest : ::testing::Test {
  RoutesTest() {
    app.registry.manage(pending);
    main = app.add_window("main");
  }

  // Copies the route out while holding its lock, so a test compares a snapshot rather than the
  // guarded value.
  std::optional<std::string> pending_route() { return *pending->route.lock(); }

  fake::FakeApp app;
  std::shared_ptr<app::PendingLink> pending = std::make_shared<app::PendingLink>();
  std::shared_ptr<fake::FakeWindow> main;
};

// Throws while the route lock is held. The test at 92 shows the effect: afterwards show_start no
// longer changes the stored route.
void poison(app::PendingLink& pending) {
  try {
    auto lock = pending.route.lock();
    throw std::runtime_error("holder failed");
  } catch (const std::runtime_error&) {
  }
}

TEST_F(RoutesTest, AppLinksBecomeRoutes) {
  struct Case {
    const char* link;
    const char* route;
  };
  // Only the "//" form with the exact lowercase host "pair" yields "pair?" plus the query. Path
  // and fragment are dropped, and a missing query still gives "pair?". Case or percent-encoding
  // differences and any other host fall back to "switch".
  const Case cases[] = {
      {"tolva://pair?url=https%3A%2F%2Ftolva.example%2Fa&code=00ff", "pair?url=https%3A%2F%2Ftolva.example%2Fa&code=00ff"},
      {"tolva://pair", "pair?"},
      {"tolva://pair?", "pair?"},
      {"tolva://pair/some/path?url=x#frag", "pair?url=x"},
      {"tolva://PAIR?url=x", "switch"},
      {"tolva://p%61ir?url=x", "switch"},
      {"tolva://switch", "switch"},
      {"tolva://elsewhere?url=x", "switch"},
      {"tolva://?url=x", "switch"},
      {"tolva:pair?url=x", "switch"},
  };
  for (const auto& c : cases) {
    auto link = url::parse(c.link);
    ASSERT_TRUE(link) << c.link;
    // Each case overwrites the route from the case before, so the loop needs no reset.
    app::route(app, *link);
    EXPECT_EQ(pending_route(), c.route) << c.link;
  }
}

TEST_F(RoutesTest, ShowStartFocusesThenNavigatesFromATask) {
  app::show_start(app, "pair?url=https%3A%2F%2Fx&code=a b");
  EXPECT_EQ(main->take_calls(), (Calls{"unminimize", "set_focus"}));
  ASSERT_EQ(app.pending_tasks(), 1u);  // nothing navigates before the caller returns

  app.run_tasks();
  // Escapes already in the route stay; the blank is encoded by the fragment rules.
  EXPECT_EQ(main->take_calls(),
            (Calls{"navigate app://localhost/index.html#pair?url=https%3A%2F%2Fx&code=a%20b"}));
  // The stored route keeps the raw blank. Only the navigated address is encoded.
  EXPECT_EQ(pending_route(), "pair?url=https%3A%2F%2Fx&code=a b");
}

TEST_F(RoutesTest, LaterRouteReplacesOneNobodyTook) {
  app::show_start(app, "switch");
  // Nothing consumed the first route, so the second call simply overwrites it.
  app::show_start(app, "pair?code=1");
  EXPECT_EQ(pending_route(), "pair?code=1");
}

// Without a "main" window the route is stored, no task is queued and the other window gets no
// calls.
TEST_F(RoutesTest, WithoutMainWindowTheRouteOnlyWaits) {
  fake::FakeApp bare;
  auto waiting = std::make_shared<app::PendingLink>();
  bare.registry.manage(waiting);
  bare.add_window("other");
  app::show_start(bare, "switch");
  EXPECT_EQ(*waiting->route.lock(), "switch");
  EXPECT_EQ(bare.pending_tasks(), 0u);
  EXPECT_TRUE(bare.fake_window("other")->take_calls().empty());
}

TEST_F(RoutesTest, PoisonedPendingLinkKeepsItsRouteButTheWindowStillNavigates) {
  *pending->route.lock() = "switch";
  poison(*pending);
  app::show_start(app, "pair?code=2");
  // The poisoned link keeps its old value, yet the window is still restored, focused and navigated
  // once the task runs.
  EXPECT_EQ(pending_route(), "switch");
  app.run_tasks();
  EXPECT_EQ(main->take_calls(), (Calls{"unminimize", "set_focus",
                                       "navigate app://localhost/index.html#pair?code=2"}));
}

TEST_F(RoutesTest, AppLinkDeliveries) {
  struct Case {
    const char* payload;
    std::optional<std::string> route;
  };
  // The first link is routed only if the payload is a JSON array whose entries are all parseable
  // link strings. An empty array, an object, a bare string or non-JSON routes nothing.
  const Case cases[] = {
      {R"(["tolva://switch"])", "switch"},
      {R"(["tolva://pair?code=1", "tolva://switch"])", "pair?code=1"},
      {R"(["tolva://switch", "not an address"])", std::nullopt},
      {R"(["tolva://switch", 5])", std::nullopt},
      {R"([])", std::nullopt},
      {R"({"0": "tolva://switch"})", std::nullopt},
      {R"(not json)", std::nullopt},
      {R"("tolva://switch")", std::nullopt},
  };
  for (const auto& c : cases) {
    *pending->route.lock() = std::nullopt;
    app::on_app_links(app, c.payload);
    EXPECT_EQ(pending_route(), c.route) << c.payload;
  }
}

TEST_F(RoutesTest, SecondLaunchOnlyBringsTheWindowBack) {
  // With "main" present, a second launch only restores and focuses it. It sets no route and queues
  // no task.
  app::on_second_launch(app);
  EXPECT_EQ(main->take_calls(), (Calls{"unminimize", "set_focus"}));
  EXPECT_EQ(pending_route(), std::nullopt);
  EXPECT_EQ(app.pending_tasks(), 0u);
}

}  // namespace

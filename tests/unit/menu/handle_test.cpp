// The menu-event hook and the commands on the window "main": routing of the
// special ids, history and reload, and the zoom sequences with their exact
// double values.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "fake_shell.h"
#include "menu/menu.h"

namespace {

// Each test gets a fresh fixture: a fake app, a Zoom state and a window named "main". The
// assertions show that the stored factor starts at 0.0 and that no calls or routes are recorded
// yet.
class MenuHandle : public ::testing::Test {
 protected:
  MenuHandle() {
    // Registers this Zoom with the app, so the handler works on the same object that stored() and
    // the tests read.
    app.states().manage(zoom);
    main = app.add_window("main");
  }

  void select(const std::string& id) {
    // The route callback only appends to routes, so a test sees which route, if any, an id asked
    // for without a start page being opened.
    menu::on_event(app, shell::MenuEvent{id},
                   [this](shell::App&, const std::string& route) { routes.push_back(route); });
  }
  // Selects the id `times` times and answers the factors sent to the webview.
  std::vector<double> repeat(const std::string& id, int times) {
    for (int i = 0; i < times; ++i) select(id);
    // main->zooms keeps every factor sent since the fixture was built, so the returned list also
    // holds the factors from earlier selections in the same test.
    return main->zooms;
  }
  // Reads through the same lock the handler uses. As PoisonedZoomLockIsUsedAnyway shows, the value
  // can still be reached after the lock is poisoned.
  double stored() { return *zoom->factor.lock(); }

  fake::FakeApp app;
  std::shared_ptr<menu::Zoom> zoom = std::make_shared<menu::Zoom>();
  std::shared_ptr<fake::FakeWindow> main;
  std::vector<std::string> routes;
};

TEST_F(MenuHandle, HistoryAndReloadActOnTheMainWebview) {
  select("back");
  select("forward");
  select("reload");
  EXPECT_EQ(main->take_calls(),
            (std::vector<std::string>{"eval history.back()", "eval history.forward()", "reload"}));
  // Navigation leaves the zoom alone: the factor is still the fresh-run 0.0.
  EXPECT_EQ(stored(), 0.0);
}

TEST_F(MenuHandle, TenZoomInsReachExactlyTwoAndStayThere) {
  // Although 0.0 is stored, the first step gives 1.1. Each later step adds 0.1 to the stored
  // value, so rounding error builds up (1.1 + 0.1 = 1.2000000000000002). The tenth step lands on
  // exactly 2.0, not a value just above it, and the eleventh stays at 2.0.
  const std::vector<double> want = {1.1,
                                    1.2000000000000002,
                                    1.3000000000000003,
                                    1.4000000000000004,
                                    1.5000000000000004,
                                    1.6000000000000005,
                                    1.7000000000000006,
                                    1.8000000000000007,
                                    1.9000000000000008,
                                    2.0,
                                    2.0};
  EXPECT_EQ(repeat("zoom-in", 11), want);
  EXPECT_EQ(stored(), 2.0);
}

TEST_F(MenuHandle, ZoomOutsStopAtExactlyOneHalf) {
  // Subtracting 0.1 drifts upward (0.8 − 0.1 = 0.7000000000000001). The sixth step would fall
  // below the floor, so it gives exactly 0.5.
  const std::vector<double> want = {
      0.9, 0.8, 0.7000000000000001, 0.6000000000000001, 0.5000000000000001, 0.5};
  EXPECT_EQ(repeat("zoom-out", 6), want);
  EXPECT_EQ(stored(), 0.5);
}

TEST_F(MenuHandle, StepsFromTheStoredFactor) {
  struct Case {
    std::string name;
    std::vector<std::string> ids;
    double last;
  };
  const std::vector<Case> cases = {
      {"in then out returns to one", {"zoom-in", "zoom-out"}, 1.0},
      {"reset in a fresh run", {"zoom-reset"}, 1.0},
      {"out from the maximum",
       {"zoom-reset", "zoom-in", "zoom-in", "zoom-in", "zoom-in", "zoom-in", "zoom-in", "zoom-in",
        "zoom-in", "zoom-in", "zoom-in", "zoom-out"},
       1.9},
      {"in from the minimum",
       {"zoom-out", "zoom-out", "zoom-out", "zoom-out", "zoom-out", "zoom-out", "zoom-in"},
       0.6},
      {"reset after zooming", {"zoom-in", "zoom-in", "zoom-reset"}, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    *zoom->factor.lock() = 0.0;
    main->zooms.clear();
    for (const auto& id : c.ids) select(id);
    // Exactly one factor is sent per selected id, resets included.
    ASSERT_EQ(main->zooms.size(), c.ids.size());
    // For example, "out from the maximum" resets to 1.0, climbs in ten steps to 2.0, then 2.0 −
    // 0.1 gives 1.9. "in from the minimum" bottoms out at 0.5, and one step in gives 0.6.
    EXPECT_EQ(main->zooms.back(), c.last);
    // The factor sent is the factor stored; a reset stores 1.0, not 0.0.
    EXPECT_EQ(stored(), c.last);
  }
}

TEST_F(MenuHandle, PoisonedZoomLockIsUsedAnyway) {
  *zoom->factor.lock() = 1.5;
  try {
    // Throwing while the guard is held marks the lock poisoned as the guard unwinds; the assertion
    // below checks this.
    auto held = zoom->factor.lock();
    throw std::runtime_error("holder failed");
  } catch (const std::runtime_error&) {
  }
  ASSERT_TRUE(zoom->factor.poisoned());

  select("zoom-out");
  // The handler still reads 1.5 through the poisoned lock and steps it down to 1.4.
  EXPECT_EQ(main->zooms, std::vector<double>{1.4});
  EXPECT_EQ(stored(), 1.4);
}

TEST_F(MenuHandle, WithoutMainWindowNothingHappens) {
  // A separate app whose only window is "side", so the handler finds no window named "main".
  fake::FakeApp other;
  auto zoom_elsewhere = std::make_shared<menu::Zoom>();
  other.states().manage(zoom_elsewhere);
  auto side = other.add_window("side");
  for (const char* id : {"back", "forward", "reload", "zoom-in", "zoom-out", "zoom-reset"}) {
    // Calls handle directly, with no route callback. Even the zoom ids must neither touch the side
    // window nor change the stored factor.
    menu::handle(other, shell::MenuEvent{id});
  }
  EXPECT_TRUE(side->take_calls().empty());
  EXPECT_EQ(*zoom_elsewhere->factor.lock(), 0.0);
}

TEST_F(MenuHandle, IdsThatOnlyResembleKnownOnesDoNothing) {
  // Near misses in case, spacing, spelling and separator. Matching is exact, so each one must
  // leave calls, tasks, routes and the zoom untouched.
  for (const char* id :
       {"", "Back", "RELOAD", "reload ", " reload", "forwards", "zoom-i", "zoom-in+", "Zoom-In",
        "zoom_reset", "zoomout", "Switch", "switch?", "swtch", "update ", "Update", "about"}) {
    SCOPED_TRACE(std::string("id \"") + id + "\"");
    select(id);
    EXPECT_TRUE(main->take_calls().empty());
    // pending_tasks counts queued background work, such as the update check, which these ids must
    // not start.
    EXPECT_EQ(app.pending_tasks(), 0u);
    EXPECT_TRUE(routes.empty());
    EXPECT_EQ(stored(), 0.0);
  }
}

TEST_F(MenuHandle, SwitchOpensTheStartPageWithItsRoute) {
  // "switch" reaches the route callback with the route "switch" and queues no task.
  select("switch");
  EXPECT_EQ(routes, std::vector<std::string>{"switch"});
  EXPECT_TRUE(main->take_calls().empty());
  EXPECT_EQ(app.pending_tasks(), 0u);
}

TEST_F(MenuHandle, EachUpdateSelectionStartsItsOwnInteractiveCheck) {
  // Selecting twice starts two checks; repeated selections are not merged.
  select("update");
  select("update");
  // Started as background tasks: nothing is shown before they run.
  EXPECT_TRUE(app.dialogs.empty());
  // run_tasks runs the queued tasks and returns how many ran.
  EXPECT_EQ(app.run_tasks(), 2);

  ASSERT_EQ(app.dialogs.size(), 2u);
  for (const auto& dialog : app.dialogs) {
    EXPECT_EQ(dialog.title, "Updates");
    EXPECT_EQ(dialog.text,
              "Automatische Updates sind in diesem Build nicht eingerichtet. Version 0.1.0.");
  }
  EXPECT_TRUE(routes.empty());
  EXPECT_TRUE(main->take_calls().empty());
}

}  // namespace

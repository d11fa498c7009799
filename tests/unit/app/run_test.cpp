// Start-up and the setup step against the fake shell: what is registered
// before the shell is built, what the setup step does in which order, and
// the exit status and message of each failure.
#include "app/run.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "app/routes.h"
#include "app/state.h"
#include "fake_shell.h"
#include "installations/store.h"
#include "menu/menu.h"

namespace {

// The fake app, checking the order of the setup step's calls.
struct SetupApp : fake::FakeApp {
  shell::Result<std::shared_ptr<shell::Window>> create_window(shell::WindowOptions options) override {
    store_before_window = state<installations::Store>() != nullptr;
    return FakeApp::create_window(std::move(options));
  }
  shell::Result<std::optional<std::vector<std::string>>> launch_links() override {
    listener_before_launch_links = !app_link_listeners.empty();
    return FakeApp::launch_links();
  }
  bool store_before_window = false;
  bool listener_before_launch_links = false;
};

struct SetupTest : ::testing::Test {
  SetupTest() { app.registry.manage(pending); }
  SetupApp app;
  std::shared_ptr<app::PendingLink> pending = std::make_shared<app::PendingLink>();
};

TEST_F(SetupTest, OpensTheMainWindowOnTheStartPage) {
  ASSERT_TRUE(app::setup(app));
  EXPECT_TRUE(app.store_before_window);
  auto main = app.fake_window("main");
  ASSERT_TRUE(main);
  const auto& options = main->options;
  EXPECT_EQ(options.url, "app://localhost/index.html");
  EXPECT_EQ(options.title, "Tolva");
  EXPECT_EQ(options.inner_size.width, 1280);
  EXPECT_EQ(options.inner_size.height, 860);
  ASSERT_TRUE(options.min_inner_size);
  EXPECT_EQ(options.min_inner_size->width, 400);
  EXPECT_EQ(options.min_inner_size->height, 600);
  EXPECT_TRUE(options.hooks.navigation && options.hooks.page_load && options.hooks.download &&
              options.hooks.new_window && options.hooks.title);
  // The title follows the page (main_window_test.cpp has the rule).
  EXPECT_EQ(options.hooks.title(*url::parse("https://tolva.example/"), "Start"),
            "Start \xE2\x80\x93 Tolva");
  EXPECT_EQ(*pending->route.lock(), std::nullopt);  // no launch link, no route

  // The one background task is the silent update check: no dialog.
  EXPECT_EQ(app.run_tasks(), 1);
  EXPECT_TRUE(app.dialogs.empty());
}

TEST_F(SetupTest, RoutesOnlyTheFirstLaunchLinkAfterSubscribing) {
  app.launch = std::vector<std::string>{"tolva://pair?url=a&code=b", "tolva://switch"};
  ASSERT_TRUE(app::setup(app));
  EXPECT_TRUE(app.listener_before_launch_links);
  EXPECT_EQ(*pending->route.lock(), "pair?url=a&code=b");
  ASSERT_EQ(app.app_link_listeners.size(), 1u);

  // Links arriving later go through the listener.
  app.app_link_listeners[0](R"(["tolva://switch"])");
  EXPECT_EQ(*pending->route.lock(), "switch");
}

TEST_F(SetupTest, PageScriptGoesOnlyToPagesOfKnownInstallations) {
  ASSERT_TRUE(app::setup(app));
  auto main = app.fake_window("main");
  app.state<installations::Store>()->update([](Installations& r) { r.remember("https://a.example"); });
  main->take_calls();
  main->options.hooks.page_load(*main, shell::PageLoad::finished, *url::parse("https://a.example/x"));
  main->options.hooks.page_load(*main, shell::PageLoad::finished, *url::parse("https://b.example/"));
  auto calls = main->take_calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].rfind(R"(eval window.__TOLVA_APP__ = {"platform":"linux","version":"0.1.0"};)" "\n", 0), 0u);
}

TEST_F(SetupTest, FailuresOfTheWindowOrTheLaunchLinksFailTheSetup) {
  SetupApp no_window;
  no_window.fail_create_window = true;
  EXPECT_FALSE(app::setup(no_window));

  SetupApp no_links;
  no_links.launch_links_error = "cannot read the launch links";
  auto result = app::setup(no_links);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "cannot read the launch links");
}

// What the hooks of a window "main" do with the same page addresses: the
// navigation and new-window answers, what reaches the system, the page
// script, and where a download lands.
std::vector<std::string> hook_behaviour(fake::FakeApp& app, fake::FakeWindow& main) {
  auto& hooks = main.options.hooks;
  std::vector<std::string> seen;
  const auto page = *url::parse("https://a.example/team");
  const auto person = shell::Initiator::person;
  seen.push_back("navigate page " + std::to_string(hooks.navigation(page, person)));
  seen.push_back("navigate mail " +
                 std::to_string(hooks.navigation(*url::parse("mailto:a@b.example"), person)));
  seen.push_back("new window page " + std::to_string(hooks.new_window(page, person) ==
                                                     shell::NewWindowResponse::allow));
  seen.push_back("new window elsewhere " +
                 std::to_string(hooks.new_window(*url::parse("https://b.example/"), person) ==
                                shell::NewWindowResponse::allow));
  main.take_calls();
  hooks.page_load(main, shell::PageLoad::started, page);
  hooks.page_load(main, shell::PageLoad::finished, page);
  for (auto& call : main.take_calls()) seen.push_back(std::move(call));
  shell::DownloadEvent requested =
      shell::DownloadRequested{*url::parse("https://a.example/report.pdf"), "/proposed/report.pdf"};
  seen.push_back("download " + std::to_string(hooks.download(main, requested)) + " to " +
                 std::get<shell::DownloadRequested>(requested).destination.string());
  // Finished without success: the record goes and nothing is opened.
  shell::DownloadEvent finished =
      shell::DownloadFinished{*url::parse("https://a.example/report.pdf"), std::nullopt, false};
  hooks.download(main, finished);
  for (const auto& address : app.opened_urls) seen.push_back("system " + address);
  return seen;
}

// A fake app as start-up leaves it: the store knows one installation.
void know_installation(fake::FakeApp& app, const std::filesystem::path& downloads) {
  app.download_directory = downloads;
  app.state<installations::Store>()->update(
      [](Installations& r) { r.remember("https://a.example/team"); });
}

TEST(SecondLaunch, WithoutMainOpensOneAsStartUpDoesAndClosesNothing) {
  const auto downloads = std::filesystem::temp_directory_path() /
                         ("tolva-run-test-downloads-" + std::to_string(getpid()));
  SetupApp started;
  ASSERT_TRUE(app::setup(started));
  know_installation(started, downloads);
  auto first = started.fake_window("main");

  // Later: the person closed "main", a pop-up kept the app running and the
  // zoom had been changed.
  fake::FakeApp later;
  later.registry.manage(installations::Store::load(std::nullopt));
  later.registry.manage(std::make_shared<app::Current>());
  later.registry.manage(std::make_shared<app::PendingLink>());
  auto zoom = std::make_shared<menu::Zoom>();
  *zoom->factor.lock() = 1.5;
  later.registry.manage(zoom);
  know_installation(later, downloads);
  auto popup = later.add_window("window-1");

  app::on_second_launch(later);
  auto again = later.fake_window("main");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->options.url, first->options.url);
  EXPECT_EQ(again->options.title, first->options.title);
  EXPECT_EQ(again->options.inner_size.width, first->options.inner_size.width);
  EXPECT_EQ(again->options.inner_size.height, first->options.inner_size.height);
  ASSERT_TRUE(again->options.min_inner_size);
  EXPECT_EQ(again->options.min_inner_size->width, first->options.min_inner_size->width);
  EXPECT_EQ(again->options.min_inner_size->height, first->options.min_inner_size->height);
  ASSERT_TRUE(again->options.hooks.navigation && again->options.hooks.page_load &&
              again->options.hooks.download && again->options.hooks.new_window);
  EXPECT_EQ(hook_behaviour(later, *again), hook_behaviour(started, *first));
  // The new view starts at zoom 1.0, and so does the menu's zoom step.
  EXPECT_EQ(*zoom->factor.lock(), 0.0);
  EXPECT_TRUE(popup->take_calls().empty());
  std::filesystem::remove_all(downloads);
}

// A shell whose build and run the test decides.
struct FakeShell : shell::Shell {
  int run() override { return status; }
  int status = 0;
};

std::optional<shell::Builder> built;
bool fail_build = false;

shell::Result<std::unique_ptr<shell::Shell>> build_fake(shell::Builder&& builder, config::Config&& config) {
  EXPECT_EQ(config.package.version.text(), "0.1.0");
  built.emplace(std::move(builder));
  if (fail_build) return shell::Error{"no display"};
  auto shell = std::make_unique<FakeShell>();
  shell->status = 7;
  return std::unique_ptr<shell::Shell>(std::move(shell));
}

TEST(StartTest, RegistersEverythingBeforeTheShellIsBuilt) {
  fail_build = false;
  EXPECT_EQ(app::start(build_fake), 7);  // the loop's status is the process's
  using Service = shell::Builder::Service;
  std::vector<Service> kinds;
  for (const auto& service : built->services) kinds.push_back(service.kind);
  EXPECT_EQ(kinds, (std::vector<Service>{Service::single_instance, Service::dialog, Service::app_link,
                                         Service::opener}));
  EXPECT_TRUE(built->services[0].on_second_launch);
  ASSERT_TRUE(built->states.try_get<menu::Zoom>());
  EXPECT_EQ(*built->states.try_get<menu::Zoom>()->factor.lock(), 0.0);
  ASSERT_TRUE(built->states.try_get<app::Current>());
  ASSERT_TRUE(built->states.try_get<app::PendingLink>());
  EXPECT_EQ(*built->states.try_get<app::PendingLink>()->route.lock(), std::nullopt);
  EXPECT_FALSE(built->duplicate_state);
  EXPECT_TRUE(built->menu_factory && built->command_handler && built->setup);
  EXPECT_EQ(built->menu_listeners.size(), 1u);
}

TEST(StartTest, ShellFailuresEndWithTheirMessageAndStatus101) {
  fail_build = true;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(app::start(build_fake), 101);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "error while running the Tolva app: no display\n");
  fail_build = false;
}

}  // namespace

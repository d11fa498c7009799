// The main window's policies against the fake shell and a real store in a
// temporary directory: the scheme table, the last-installation and handover
// bookkeeping, new windows, the page-load hook and the page-script text.
#include "app/policies.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/state.h"
#include "addresses.h"
#include "fake_shell.h"
#include "installations/store.h"

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

using app_test::failure_at;
using app_test::parse;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Seeds installations.json in the compact form on purpose: the store writes
// the pretty form, so any rewrite shows as changed bytes.
constexpr const char* SEED =
    R"({"list":["https://a.example/app","https://b.example"],"last":"https://b.example","standard":null})";

// A fake app with a store seeded from SEED, an empty Current and PendingLink.
struct MainWindow {
  MainWindow() {
    char pattern[] = "/tmp/tolva-policies-XXXXXX";
    directory = mkdtemp(pattern);
    {
      std::ofstream out(directory / "installations.json", std::ios::binary);
      out << SEED;
    }
    store = installations::Store::load(directory);
    app.registry.manage(store);
    app.registry.manage(current);
    app.registry.manage(pending);
  }
  ~MainWindow() { fs::remove_all(directory); }
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  bool file_unchanged() { return read_file(directory / "installations.json") == SEED; }
  void set_current(std::optional<std::string> address) {
    auto lock = current->address.lock();
    *lock = address ? std::optional(parse(*address)) : std::nullopt;
  }
  void poison_current() {
    try {
      auto lock = current->address.lock();
      throw std::runtime_error("holder failed");
    } catch (const std::runtime_error&) {
    }
  }
  std::optional<std::string> current_href() {
    auto lock = current->address.lock();
    return *lock ? std::optional((*lock)->href()) : std::nullopt;
  }
  std::optional<std::string> pending_route() { return *pending->route.lock(); }
  // The top document's load reports the event for the address.
  void load(shell::PageLoad event, const std::string& address) {
    app::page_load(app, *window, event, parse(address), "the script");
  }
  // Requests as a person's click makes them, which no share limits.
  bool navigating(const std::string& address) {
    return app::navigating(app, parse(address), shell::Initiator::person, unprompted, now);
  }
  shell::NewWindowResponse new_window(const std::string& address) {
    return app::new_window(app, parse(address), shell::Initiator::person, unprompted, now);
  }

  fs::path directory;
  fake::FakeApp app;
  std::shared_ptr<installations::Store> store;
  std::shared_ptr<app::Current> current = std::make_shared<app::Current>();
  std::shared_ptr<app::PendingLink> pending = std::make_shared<app::PendingLink>();
  std::shared_ptr<fake::FakeWindow> window = app.add_window("main");
  app::Unprompted unprompted;
  app::Throttle::Clock::time_point now = app::Throttle::Clock::time_point{} + std::chrono::hours(1);
};

struct PoliciesTest : ::testing::Test, MainWindow {};

TEST_F(PoliciesTest, SchemeTable) {
  struct Case {
    const char* address;
    bool allowed;
    Strings opened;
    std::optional<std::string> route;
  };
  const Case cases[] = {
      {"HTTPS://Other.example/x", true, {}, {}},
      {"http://other.example/", true, {}, {}},
      {"app://localhost/index.html#switch", true, {}, {}},
      {"about:blank", true, {}, {}},
      {"data:text/html,<p>hi</p>", true, {}, {}},
      {"blob:https://a.example/5c1e", true, {}, {}},
      {"tolva://switch", false, {}, "switch"},
      {"tolva://pair?url=https%3A%2F%2Fc.example&code=ab",
       false,
       {},
       "pair?url=https%3A%2F%2Fc.example&code=ab"},
      {"mailto:someone@example.org", false, {"mailto:someone@example.org"}, {}},
      {"tel:+49301234", false, {"tel:+49301234"}, {}},
      {"ftp://files.example/a.zip", false, {"ftp://files.example/a.zip"}, {}},
      {"ws://a.example/app/socket", false, {"ws://a.example/app/socket"}, {}},
      {"zoommtg://zoom.us/join?confno=1", false, {"zoommtg://zoom.us/join?confno=1"}, {}},
      {"file:///home/person/report.pdf", false, {"file:///home/person/report.pdf"}, {}},
  };
  for (const auto& c : cases) {
    app.opened_urls.clear();
    *pending->route.lock() = std::nullopt;

    EXPECT_EQ(navigating(c.address), c.allowed) << c.address;
    EXPECT_EQ(app.opened_urls, c.opened) << c.address;
    EXPECT_EQ(pending_route(), c.route) << c.address;
  }
  // None of these belongs to a known installation: the record stays as it was.
  EXPECT_TRUE(file_unchanged());
  EXPECT_EQ(store->get().last, "https://b.example");
}

TEST_F(PoliciesTest, WithoutAHandlerTheNavigationStaysCancelled) {
  app.fail_open = true;
  EXPECT_FALSE(navigating("mailto:someone@example.org"));
  EXPECT_EQ(app.opened_urls, Strings{"mailto:someone@example.org"});
}

// Local files whose content could run are never handed to the system, so a
// page cannot start a program it has just downloaded.
TEST_F(PoliciesTest, ExecutableLocalFilesAreNotOpened) {
  app.executable_files = {"/home/person/Downloads/setup.sh", "/home/person/my tool.desktop",
                          "/opt/run"};
  struct Case {
    const char* address;
    bool opened;
  };
  const Case cases[] = {
      {"file:///home/person/Downloads/setup.sh", false},
      {"file:///home/person/my%20tool.desktop", false},  // decoded before the check
      {"file:///home/person/my%20tool%2Edesktop", false},
      {"file://fileserver/opt/run", false},            // the opener ignores the host
      {"file:///home/person/setup.sh%00.pdf", false},  // no such file can be checked
      {"file:///home/person/Downloads/report.pdf", true},
      {"file:///home/person/my%20notes.txt", true},
  };
  for (const auto& c : cases) {
    app.opened_urls.clear();
    EXPECT_FALSE(navigating(c.address)) << c.address;
    EXPECT_EQ(app.opened_urls.size(), c.opened ? 1u : 0u) << c.address;

    app.opened_urls.clear();
    EXPECT_EQ(new_window(c.address), shell::NewWindowResponse::refuse)
        << c.address;
    EXPECT_EQ(app.opened_urls.size(), c.opened ? 1u : 0u) << c.address;
  }
}

// The decision is asked for frames too and cannot tell them from the top
// document, so it never touches the record, whatever the address.
TEST_F(PoliciesTest, DecisionsKeepNoBooks) {
  set_current("https://a.example/app/x");
  for (const char* address :
       {"https://a.example/app/tickets/7", "https://c.example/tenant/handover",
        "https://c.example/x/tenant/handover?token=1"}) {
    EXPECT_TRUE(navigating(address)) << address;
  }
  EXPECT_TRUE(file_unchanged());
  EXPECT_EQ(current_href(), "https://a.example/app/x");
}

TEST_F(PoliciesTest, ALoadOfAKnownInstallationsPageMakesItLast) {
  const shell::PageLoad kinds[] = {shell::PageLoad::started, shell::PageLoad::redirected};
  for (auto kind : kinds) {
    MainWindow fixture;
    fixture.load(kind, "https://a.example/app/tickets/7?tab=2#top");
    EXPECT_EQ(fixture.store->get().last,
              "https://a.example/app");  // the entry, not the page
    EXPECT_FALSE(fixture.file_unchanged());

    // A page under "/app" (plain byte prefix, so "/apple" too) keeps
    // a.example as last without writing again.
    const std::string written = read_file(fixture.directory / "installations.json");
    fixture.load(kind, "https://a.example/apple");
    EXPECT_EQ(read_file(fixture.directory / "installations.json"), written);
  }
}

TEST_F(PoliciesTest, PagesOfTheLastInstallationAndOtherSitesWriteNothing) {
  for (const char* address :
       {"https://b.example/", "https://b.example/any/page", "https://other.example/app",
        "https://a.example/other", "app://localhost/index.html", "about:blank"}) {
    load(shell::PageLoad::started, address);
    EXPECT_EQ(store->get().last, "https://b.example") << address;
  }
  // A finished or abandoned load keeps no books either.
  load(shell::PageLoad::finished, "https://a.example/app/x");
  load(shell::PageLoad::abandoned, "https://a.example/app/x");
  EXPECT_TRUE(file_unchanged());
}

TEST_F(PoliciesTest, HandoverLearnsTheTargetWhileOnAKnownInstallation) {
  const Strings seeded = {"https://a.example/app", "https://b.example"};
  struct Case {
    const char* name;
    std::optional<std::string> current;  // "poisoned" poisons the lock
    const char* target;
    Strings list;
  };
  const Case cases[] = {
      {"origin",
       "https://a.example/app/x",
       "https://c.example/tenant/handover?token=1",
       {"https://a.example/app", "https://b.example", "https://c.example"}},
      {"path prefix",
       "https://a.example/app/x",
       "https://c.example/x/tenant/handover",
       {"https://a.example/app", "https://b.example", "https://c.example/x"}},
      {"default port dropped",
       "https://b.example/",
       "https://C.example:443/tenant/handover",
       {"https://a.example/app", "https://b.example", "https://c.example"}},
      {"other port kept",
       "https://b.example/",
       "http://c.example:8080/y/tenant/handover",
       {"https://a.example/app", "https://b.example", "http://c.example:8080/y"}},
      {"already known", "https://a.example/app/x", "https://b.example/tenant/handover", seeded},
      {"on the start page", "app://localhost/index.html", "https://c.example/tenant/handover",
       seeded},
      {"on another site", "https://other.example/", "https://c.example/tenant/handover", seeded},
      {"no page yet", std::nullopt, "https://c.example/tenant/handover", seeded},
      {"poisoned", "poisoned", "https://c.example/tenant/handover", seeded},
  };
  for (const auto& c : cases) {
    MainWindow fixture;
    if (c.current == "poisoned") {
      fixture.set_current("https://a.example/app/x");
      fixture.poison_current();
    } else {
      fixture.set_current(c.current);
    }

    fixture.load(shell::PageLoad::started, c.target);
    const auto record = fixture.store->get();
    EXPECT_EQ(record.list, c.list) << c.name;
    EXPECT_EQ(record.last, "https://b.example") << c.name;  // a handover never moves last
    EXPECT_EQ(fixture.file_unchanged(), c.list == seeded) << c.name;
    EXPECT_EQ(fixture.current_href(), parse(c.target).href()) << c.name;
  }
}

// The path of loads that the tests of the real app walk: each load is judged
// against the page it comes from, so a handover counts from an installation's
// first page, a server redirect after it goes on from the handover address,
// and a site reached from an installation teaches nothing by itself.
TEST_F(PoliciesTest, EachLoadIsJudgedByThePageItComesFrom) {
  struct Step {
    shell::PageLoad kind;
    const char* address;
    Strings list;
    const char* last;
  };
  const Strings seeded = {"https://a.example/app", "https://b.example"};
  const Strings with_c = {"https://a.example/app", "https://b.example", "https://c.example/w"};
  const Step steps[] = {
      {shell::PageLoad::started, "app://localhost/index.html", seeded, "https://b.example"},
      {shell::PageLoad::started, "https://a.example/app", seeded, "https://a.example/app"},
      {shell::PageLoad::started, "https://c.example/w/tenant/handover", with_c,
       "https://a.example/app"},
      {shell::PageLoad::redirected, "https://c.example/w/home", with_c, "https://c.example/w"},
      {shell::PageLoad::started, "https://other.example/", with_c, "https://c.example/w"},
      {shell::PageLoad::started, "https://other.example/v/tenant/handover", with_c,
       "https://c.example/w"},
      {shell::PageLoad::started, "https://other.example/v/next", with_c, "https://c.example/w"},
  };
  for (const auto& step : steps) {
    load(step.kind, step.address);
    const auto record = store->get();
    EXPECT_EQ(record.list, step.list) << step.address;
    EXPECT_EQ(record.last, step.last) << step.address;
  }
}

TEST_F(PoliciesTest, AHandoverIntoAKnownInstallationDoesNotMoveLast) {
  set_current("https://b.example/");
  load(shell::PageLoad::started, "https://a.example/app/tenant/handover");
  EXPECT_EQ(store->get().last, "https://b.example");
  EXPECT_TRUE(file_unchanged());
}

TEST_F(PoliciesTest, NearHandoverPathsGoThroughTheLastRule) {
  for (const char* path :
       {"/Tenant/Handover", "/tenant/handover/", "/xtenant/handover", "/tenant/handover%20"}) {
    MainWindow fixture;
    fixture.set_current("https://b.example/");
    fixture.load(shell::PageLoad::started, std::string("https://a.example/app") + path);
    const auto record = fixture.store->get();
    EXPECT_EQ(record.list.size(), 2u) << path;
    EXPECT_EQ(record.last, "https://a.example/app") << path;
  }
}

TEST_F(PoliciesTest, NewWindows) {
  struct Case {
    const char* address;
    shell::NewWindowResponse response;
    Strings opened;
  };
  const Case cases[] = {
      {"https://a.example/app/report?id=1", shell::NewWindowResponse::allow, {}},
      {"https://b.example/", shell::NewWindowResponse::allow, {}},
      {"https://a.example/other", shell::NewWindowResponse::refuse, {"https://a.example/other"}},
      {"https://other.example/", shell::NewWindowResponse::refuse, {"https://other.example/"}},
      {"mailto:someone@example.org",
       shell::NewWindowResponse::refuse,
       {"mailto:someone@example.org"}},
      // An app link goes to the system, which hands it back as an app link.
      {"tolva://switch", shell::NewWindowResponse::refuse, {"tolva://switch"}},
  };
  for (const auto& c : cases) {
    app.opened_urls.clear();
    EXPECT_EQ(new_window(c.address), c.response) << c.address;
    EXPECT_EQ(app.opened_urls, c.opened) << c.address;
  }
  EXPECT_EQ(pending_route(), std::nullopt);
  EXPECT_TRUE(file_unchanged());
}

// Without a person's gesture the pages of the main window get one new window
// and one hand-off to the system every two seconds, each counted apart;
// whatever goes beyond is refused without a word. A person's request always
// goes through and leaves the pages' share alone, and so does anything that
// neither opens a window nor reaches the system.
TEST_F(PoliciesTest, APageGetsOneWindowAndOneHandOffEveryTwoSecondsByItself) {
  app.executable_files = {"/home/person/Downloads/setup.sh"};
  enum Ask { navigate, open_window };
  const auto page = shell::Initiator::page;
  const auto person = shell::Initiator::person;
  struct Step {
    int at_ms;
    shell::Initiator initiator;
    Ask ask;
    const char* address;
    bool allowed;  // the navigation goes ahead, or the window opens
    bool handed_to_system;
  };
  const Step steps[] = {
      {0, page, open_window, "https://a.example/app/1", true, false},
      {10, page, open_window, "https://a.example/app/2", false, false},
      {20, page, navigate, "mailto:1@example.org", false, true},
      {30, page, open_window, "https://other.example/1", false, false},
      {40, page, navigate, "mailto:2@example.org", false, false},
      {45, page, navigate, "https://other.example/2", true, false},
      {50, person, open_window, "https://a.example/app/3", true, false},
      {60, person, navigate, "mailto:3@example.org", false, true},
      {70, person, open_window, "https://other.example/3", false, true},
      {1990, page, open_window, "https://a.example/app/4", false, false},
      {2000, page, open_window, "https://a.example/app/5", true, false},
      {2010, page, navigate, "tel:+491", false, false},
      {2020, page, navigate, "tel:+492", false, true},
      {2030, page, open_window, "https://b.example/6", false, false},
      // A file that would run is never handed over, and spends no share.
      {4100, page, navigate, "file:///home/person/Downloads/setup.sh", false, false},
      {4110, page, navigate, "zoommtg://zoom.us/join?confno=1", false, true},
      {4120, page, open_window, "https://b.example/7", true, false},
  };
  const auto start = now;
  for (const auto& step : steps) {
    SCOPED_TRACE(testing::Message() << step.at_ms << " ms: " << step.address);
    app.opened_urls.clear();
    const auto at = start + std::chrono::milliseconds(step.at_ms);
    const bool allowed =
        step.ask == navigate
            ? app::navigating(app, parse(step.address), step.initiator, unprompted, at)
            : app::new_window(app, parse(step.address), step.initiator, unprompted, at) ==
                  shell::NewWindowResponse::allow;
    EXPECT_EQ(allowed, step.allowed);
    EXPECT_EQ(app.opened_urls, step.handed_to_system ? Strings{step.address} : Strings{});
  }
}

TEST_F(PoliciesTest, CurrentFollowsTheTopDocumentsLoads) {
  const std::pair<shell::PageLoad, const char*> loads[] = {
      {shell::PageLoad::started, "app://localhost/index.html"},
      {shell::PageLoad::started, "https://a.example/app/x"},
      {shell::PageLoad::redirected, "https://a.example/app/y"},
      {shell::PageLoad::started, "https://other.example/file.zip"},
      // The download left the page at y in place.
      {shell::PageLoad::abandoned, "https://a.example/app/y"},
  };
  for (const auto& [kind, address] : loads) {
    load(kind, address);
    EXPECT_EQ(current_href(), address);
  }
  load(shell::PageLoad::finished, "https://a.example/app/y#end");
  EXPECT_EQ(current_href(), "https://a.example/app/y");

  // A poisoned Current is written all the same.
  poison_current();
  load(shell::PageLoad::started, "https://b.example/");
  EXPECT_EQ(current_href(), "https://b.example/");
  window->take_calls();
}

TEST_F(PoliciesTest, PageLoadFinishEvaluatesTheScriptInKnownInstallationsOnly) {
  struct Case {
    const char* address;
    bool evaluated;
  };
  const Case cases[] = {
      {"https://a.example/app/x", true},     {"https://b.example/", true},
      {"app://localhost/index.html", false}, {"https://other.example/", false},
      {"https://a.example/", false},
  };
  for (const auto& c : cases) {
    app::page_load(app, *window, shell::PageLoad::finished, parse(c.address), "the script");
    EXPECT_EQ(window->take_calls(), c.evaluated ? Strings{"eval the script"} : Strings{})
        << c.address;
  }
  EXPECT_EQ(current_href(),
            std::nullopt);  // finishing a load does not touch Current
}

TEST_F(PoliciesTest, MainWindowHooksCarryTheScriptText) {
  auto hooks = app::main_window_hooks(app, "the script");
  EXPECT_FALSE(hooks.download);

  hooks.page_load(*window, shell::PageLoad::started, parse("https://a.example/app"));
  hooks.page_load(*window, shell::PageLoad::finished, parse("https://a.example/app"));
  EXPECT_EQ(window->take_calls(), Strings{"eval the script"});
  EXPECT_FALSE(hooks.navigation(parse("mailto:x@example.org"), shell::Initiator::person));
  EXPECT_EQ(hooks.new_window(parse("https://b.example/"), shell::Initiator::person),
            shell::NewWindowResponse::allow);
  hooks.page_process_ended(*window, parse("https://a.example/app"), shell::ReachedBy::request);
  EXPECT_EQ(window->take_calls(), Strings{"reload"});
  // The hooks share one window's books: the next crash, soon after, is no
  // first one.
  hooks.page_process_ended(*window, parse("https://a.example/app#x"), shell::ReachedBy::request);
  EXPECT_EQ(window->take_calls(), Strings{"error_page https://a.example/app#x"});
  hooks.error_page(*window, shell::ErrorPageAction::retry);
  EXPECT_EQ(window->take_calls(), Strings{"navigate https://a.example/app#x"});
  EXPECT_TRUE(hooks.load_failed(
      *window, failure_at("https://a.example/app/y", shell::LoadError::refused)));
  EXPECT_EQ(window->take_calls(), Strings{"error_page https://a.example/app/y"});
}

// The hooks share one share between navigations and new windows: a page
// whose frames, links and window.open calls flood the system's handlers by
// themselves gets one through, while a person's clicks all go.
TEST_F(PoliciesTest, MainWindowHooksBoundAFloodOfThePagesOwnRequests) {
  auto hooks = app::main_window_hooks(app, "the script");
  const auto page = shell::Initiator::page;
  for (int i = 0; i < 50; ++i) {
    const std::string n = std::to_string(i);
    EXPECT_FALSE(hooks.navigation(parse("mailto:flood" + n + "@example.org"), page));
    EXPECT_EQ(hooks.new_window(parse("https://other.example/" + n), page),
              shell::NewWindowResponse::refuse);
    EXPECT_EQ(hooks.new_window(parse("https://b.example/" + n), page),
              i == 0 ? shell::NewWindowResponse::allow : shell::NewWindowResponse::refuse);
  }
  EXPECT_EQ(app.opened_urls, Strings{"mailto:flood0@example.org"});
  EXPECT_EQ(hooks.new_window(parse("https://other.example/click"), shell::Initiator::person),
            shell::NewWindowResponse::refuse);
  EXPECT_EQ(hooks.new_window(parse("https://b.example/click"), shell::Initiator::person),
            shell::NewWindowResponse::allow);
  EXPECT_EQ(app.opened_urls, (Strings{"mailto:flood0@example.org", "https://other.example/click"}));
}

TEST(PageScriptText, PrefixesTheScriptWithTheGlobal) {
  struct Case {
    const char* platform;
    const char* version;
    const char* text;
  };
  const Case cases[] = {
      {"linux", "0.1.0",
       "window.__TOLVA_APP__ = "
       "{\"platform\":\"linux\",\"version\":\"0.1.0\"};\nX();"},
      {"macos", "1.0.0-rc.1+b\"7\n",
       "window.__TOLVA_APP__ = "
       "{\"platform\":\"macos\",\"version\":\"1.0.0-rc.1+b\\\"7\\n\"};\nX();"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(app::page_script_text(c.platform, c.version, "X();"), c.text) << c.version;
  }
}

}  // namespace

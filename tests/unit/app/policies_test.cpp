// The main window's policies against the fake shell and a real store in a
// temporary directory: the scheme table, the last-installation and handover
// bookkeeping, new windows, the page-load hook and the page-script text.
#include "app/policies.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/state.h"
#include "fake_shell.h"
#include "installations/store.h"

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

url::Url parse(const std::string& text) {
  auto parsed = url::parse(text);
  if (!parsed) throw std::invalid_argument("test address does not parse: " + text);
  return *parsed;
}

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

  fs::path directory;
  fake::FakeApp app;
  std::shared_ptr<installations::Store> store;
  std::shared_ptr<app::Current> current = std::make_shared<app::Current>();
  std::shared_ptr<app::PendingLink> pending = std::make_shared<app::PendingLink>();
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

    EXPECT_EQ(app::navigating(app, parse(c.address)), c.allowed) << c.address;
    EXPECT_EQ(app.opened_urls, c.opened) << c.address;
    EXPECT_EQ(pending_route(), c.route) << c.address;
  }
  // None of these belongs to a known installation: the record stays as it was.
  EXPECT_TRUE(file_unchanged());
  EXPECT_EQ(store->get().last, "https://b.example");
}

TEST_F(PoliciesTest, WithoutAHandlerTheNavigationStaysCancelled) {
  app.fail_open = true;
  EXPECT_FALSE(app::navigating(app, parse("mailto:someone@example.org")));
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
    EXPECT_FALSE(app::navigating(app, parse(c.address))) << c.address;
    EXPECT_EQ(app.opened_urls.size(), c.opened ? 1u : 0u) << c.address;

    app.opened_urls.clear();
    EXPECT_EQ(app::new_window(app, parse(c.address)), shell::NewWindowResponse::refuse)
        << c.address;
    EXPECT_EQ(app.opened_urls.size(), c.opened ? 1u : 0u) << c.address;
  }
}

TEST_F(PoliciesTest, APageOfAKnownInstallationBecomesLast) {
  EXPECT_TRUE(app::navigating(app, parse("https://a.example/app/tickets/7?tab=2#top")));
  EXPECT_EQ(store->get().last, "https://a.example/app");  // the entry, not the page
  EXPECT_FALSE(file_unchanged());

  // Frames report like the top document: a page under "/app" (plain byte
  // prefix, so "/apple" too) keeps a.example as last without writing again.
  const std::string written = read_file(directory / "installations.json");
  EXPECT_TRUE(app::navigating(app, parse("https://a.example/apple")));
  EXPECT_EQ(read_file(directory / "installations.json"), written);
}

TEST_F(PoliciesTest, PagesOfTheLastInstallationAndOtherSitesWriteNothing) {
  for (const char* address : {"https://b.example/", "https://b.example/any/page",
                              "https://other.example/app", "https://a.example/other"}) {
    EXPECT_TRUE(app::navigating(app, parse(address))) << address;
    EXPECT_EQ(store->get().last, "https://b.example") << address;
  }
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

    EXPECT_TRUE(app::navigating(fixture.app, parse(c.target))) << c.name;
    const auto record = fixture.store->get();
    EXPECT_EQ(record.list, c.list) << c.name;
    EXPECT_EQ(record.last, "https://b.example") << c.name;  // a handover never moves last
    EXPECT_EQ(fixture.file_unchanged(), c.list == seeded) << c.name;
  }
}

TEST_F(PoliciesTest, AHandoverIntoAKnownInstallationDoesNotMoveLast) {
  set_current("https://b.example/");
  EXPECT_TRUE(app::navigating(app, parse("https://a.example/app/tenant/handover")));
  EXPECT_EQ(store->get().last, "https://b.example");
  EXPECT_TRUE(file_unchanged());
}

TEST_F(PoliciesTest, NearHandoverPathsGoThroughTheLastRule) {
  for (const char* path :
       {"/Tenant/Handover", "/tenant/handover/", "/xtenant/handover", "/tenant/handover%20"}) {
    MainWindow fixture;
    fixture.set_current("https://b.example/");
    const std::string target = std::string("https://a.example/app") + path;

    EXPECT_TRUE(app::navigating(fixture.app, parse(target))) << path;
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
    EXPECT_EQ(app::new_window(app, parse(c.address)), c.response) << c.address;
    EXPECT_EQ(app.opened_urls, c.opened) << c.address;
  }
  EXPECT_EQ(pending_route(), std::nullopt);
  EXPECT_TRUE(file_unchanged());
}

TEST_F(PoliciesTest, PageLoadStartRemembersEveryPage) {
  auto window = app.add_window("main");
  for (const char* address :
       {"app://localhost/index.html", "https://a.example/app/x", "https://other.example/"}) {
    app::page_load(app, *window, shell::PageLoad::started, parse(address), "script");
    EXPECT_EQ(current_href(), address);
  }
  // A poisoned Current is written all the same.
  poison_current();
  app::page_load(app, *window, shell::PageLoad::started, parse("https://b.example/"), "script");
  EXPECT_EQ(current_href(), "https://b.example/");
  EXPECT_TRUE(window->take_calls().empty());
}

TEST_F(PoliciesTest, PageLoadFinishEvaluatesTheScriptInKnownInstallationsOnly) {
  auto window = app.add_window("main");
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
  EXPECT_EQ(current_href(), std::nullopt);  // finishing a load does not touch Current
}

TEST_F(PoliciesTest, MainWindowHooksCarryTheScriptText) {
  auto window = app.add_window("main");
  auto hooks = app::main_window_hooks(app, "the script");
  EXPECT_FALSE(hooks.download);

  hooks.page_load(*window, shell::PageLoad::started, parse("https://a.example/app"));
  hooks.page_load(*window, shell::PageLoad::finished, parse("https://a.example/app"));
  EXPECT_EQ(window->take_calls(), Strings{"eval the script"});
  EXPECT_FALSE(hooks.navigation(parse("mailto:x@example.org")));
  EXPECT_EQ(hooks.new_window(parse("https://b.example/")), shell::NewWindowResponse::allow);
}

TEST(PageScriptText, PrefixesTheScriptWithTheGlobal) {
  struct Case {
    const char* platform;
    const char* version;
    const char* text;
  };
  const Case cases[] = {
      {"linux", "0.1.0",
       "window.__TOLVA_APP__ = {\"platform\":\"linux\",\"version\":\"0.1.0\"};\nX();"},
      {"macos", "1.0.0-rc.1+b\"7\n",
       "window.__TOLVA_APP__ = "
       "{\"platform\":\"macos\",\"version\":\"1.0.0-rc.1+b\\\"7\\n\"};\nX();"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(app::page_script_text(c.platform, c.version, "X();"), c.text) << c.version;
  }
}

}  // namespace

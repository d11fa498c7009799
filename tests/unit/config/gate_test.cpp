// The permission gate: the boundary table of the built-in policy, the
// invocation key, the origin of a request, glob patterns, and the order of
// denial, resolution and check.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "config/config.h"
#include "config/permissions.h"

namespace {

using Kind = config::GateDecision::Kind;

// The invocation key the gate expects; ask passes it both as the caller's key and as the expected
// one, so only tests that pass another value see a drop.
constexpr std::string_view KEY = "0123456789abcdef0123456789abcdef";
constexpr std::string_view START_PAGE = "app://localhost/index.html";
constexpr std::string_view INSTALLATION = "https://tolva.example.com/app";

// The configuration is assembled once, on first use, and every test shares the authority it holds.
std::shared_ptr<config::PermissionAuthority> built_in_authority() {
  static const auto config = run::inner(config::packaged_assets());
  return config.authority;
}

// Builds a policy entry from a local flag, a remote address pattern, window label patterns and
// webview label patterns; the last field is left empty.
config::CommandEntry entry(bool local, std::string remote, std::vector<std::string> windows,
                           std::vector<std::string> webviews = {}) {
  return config::CommandEntry{local, std::move(remote), std::move(windows), std::move(webviews),
                              std::nullopt};
}

// Sends a call whose window and webview labels are both the given label and whose key is correct,
// so the decision depends only on the command key, the label and the page; the built-in authority
// is used unless another is given.
config::GateDecision ask(std::string_view key, std::string_view window, std::string_view page,
                         config::PermissionAuthority& authority = *built_in_authority()) {
  return config::decide(authority, {key, window, window, page, KEY}, KEY);
}

TEST(Gate, DecidesTheBoundaryTable) {
  struct Case {
    std::string_view page;
    std::string_view window;
    std::string_view key;
    Kind kind;
  };
  const Case cases[] = {
      // The start page in the window "main".
      {START_PAGE, "main", "app_info", Kind::app},
      {START_PAGE, "main", "remember_installation", Kind::app},
      {START_PAGE, "main", "window:title", Kind::module},
      {START_PAGE, "main", "window:toggle_maximize", Kind::module},
      {START_PAGE, "main", "window:close", Kind::refuse},
      {START_PAGE, "main", "webview:set_zoom", Kind::refuse},
      {START_PAGE, "main", "opener:open_url", Kind::refuse},
      {START_PAGE, "main", "dialog:message", Kind::refuse},
      {START_PAGE, "main", "barcode-scanner:scan", Kind::refuse},
      // An unknown app command gets past the gate; the dispatcher answers it.
      {START_PAGE, "main", "no_such_command", Kind::app},
      // A local page in another window: app commands only.
      {START_PAGE, "help", "app_info", Kind::app},
      {START_PAGE, "help", "window:title", Kind::refuse},
      {START_PAGE, "help", "opener:open_url", Kind::refuse},
      // Labels are matched whole and case-sensitively.
      {START_PAGE, "mainx", "window:title", Kind::refuse},
      {START_PAGE, "Main", "window:title", Kind::refuse},
      {START_PAGE, "xmain", "window:title", Kind::refuse},
      // An installation page may call nothing, in any window.
      {INSTALLATION, "main", "app_info", Kind::refuse},
      {INSTALLATION, "main", "installations", Kind::refuse},
      {INSTALLATION, "main", "window:title", Kind::refuse},
      {INSTALLATION, "main", "deep-link:get_current", Kind::refuse},
      {INSTALLATION, "main", "no_such_command", Kind::refuse},
      {INSTALLATION, "help", "app_info", Kind::refuse},
  };
  for (const auto& c : cases) {
    const auto decision = ask(c.key, c.window, c.page);
    SCOPED_TRACE(std::string(c.page) + " in " + std::string(c.window) + ": " + std::string(c.key));
    EXPECT_EQ(decision.kind, c.kind);
    // Every refusal carries the same fixed text naming the key; decisions of other kinds are not
    // checked for an error here.
    if (c.kind == Kind::refuse) {
      EXPECT_EQ(decision.error, "Command " + std::string(c.key) + " not allowed by ACL");
    }
  }
}

TEST(Gate, SplitsModuleKeysAndPassesAppKeysWhole) {
  // The built-in grant allows no deep-link key, as the per-module counts below show, so a policy
  // of its own grants this one to main on local pages.
  const auto module =
      ask("deep-link:get_current", "main", START_PAGE,
          *std::make_shared<config::PermissionAuthority>(
              std::vector<config::PermissionGroup>{},
              config::ResolvedPolicy{
                  {{"deep-link:get_current", {entry(true, "", {"main"})}}}, {}, false}));
  // The key is split at its colon into module and command.
  EXPECT_EQ(module.kind, Kind::module);
  EXPECT_EQ(module.module, "deep-link");
  EXPECT_EQ(module.command, "get_current");

  // A key without a colon is an app command and is passed on under its whole name.
  const auto app = ask("set_standard_installation", "main", START_PAGE);
  EXPECT_EQ(app.kind, Kind::app);
  EXPECT_EQ(app.command, "set_standard_installation");
}

TEST(Gate, EveryGrantedCoreCommandIsAdmittedInMainOnlyFromLocalPages) {
  auto& authority = *built_in_authority();
  std::map<std::string, int> per_module;
  for (const auto& key : authority.allowed_keys()) {
    // split_key is dereferenced without a check, so every allowed key is expected to have a module
    // part.
    ++per_module[std::string(config::split_key(key)->module)];
    EXPECT_TRUE(authority.knows(key)) << key;
    EXPECT_EQ(ask(key, "main", START_PAGE).kind, Kind::module) << key;
    EXPECT_EQ(ask(key, "other", START_PAGE).kind, Kind::refuse) << key;
    EXPECT_EQ(ask(key, "main", INSTALLATION).kind, Kind::refuse) << key;
  }
  // Granted keys per module, 92 in all: 8 + 4 + 5 + 22 + 8 + 1 + 12 + 4 + 28.
  const std::map<std::string, int> expected = {{"app", 8},   {"event", 4},   {"image", 5},
                                               {"menu", 22}, {"path", 8},    {"resources", 1},
                                               {"tray", 12}, {"webview", 4}, {"window", 28}};
  EXPECT_EQ(per_module, expected);
}

// Catalogued keys that the grant leaves out are known to the authority but still refused, since
// knowing a key and allowing it are separate.
TEST(Gate, CommandsOutsideTheDefaultsAreKnownButRefused) {
  for (const char* key : {"window:close", "window:set_position", "window:set_size",
                          "window:set_title", "window:set_focus", "webview:create_webview",
                          "webview:print", "webview:set_zoom", "app:hide", "app:show", "app:quit",
                          "opener:open_url", "dialog:ask", "updater:check", "deep-link:register"}) {
    EXPECT_TRUE(built_in_authority()->knows(key)) << key;
    EXPECT_EQ(ask(key, "main", START_PAGE).kind, Kind::refuse) << key;
  }
  // The unknown keys include app_info: app commands are not in the authority's catalogue, yet the
  // gate admits them as app commands on local pages.
  for (const char* key : {"window:fly", "barcode-scanner:scan", "app_info", "window:", ""})
    EXPECT_FALSE(built_in_authority()->knows(key)) << key;
}

TEST(Gate, DropsAWrongInvocationKeyWithoutNamingTheKey) {
  for (const auto page : {START_PAGE, INSTALLATION}) {
    testing::internal::CaptureStderr();
    const auto decision =
        config::decide(*built_in_authority(), {"app_info", "main", "main", page, "guessed"}, KEY);
    const auto printed = testing::internal::GetCapturedStderr();
    // A wrong key gives a drop with an empty error and a single fixed line on stderr.
    EXPECT_EQ(decision.kind, Kind::drop);
    EXPECT_TRUE(decision.error.empty());
    EXPECT_EQ(printed, "dropped a command call with a wrong invocation key\n");
    // The expected key must not appear in the log.
    EXPECT_EQ(printed.find(KEY), std::string::npos);
  }
  // An empty key is dropped as well; its stderr line is not captured.
  const auto empty =
      config::decide(*built_in_authority(), {"app_info", "main", "main", START_PAGE, ""}, KEY);
  EXPECT_EQ(empty.kind, Kind::drop);
}

// A frame inside a page of another origin calls nothing, whatever its own
// address: the start page is never framed, and the frame may still run while
// its window already loads the start page.
TEST(Gate, RefusesEveryCallOfAFrameInsideAPageOfAnotherOrigin) {
  for (const auto page : {START_PAGE, INSTALLATION}) {
    for (const std::string_view key :
         {"remember_installation", "set_standard_installation", "forget_installation",
          "installations", "take_pending_link", "app_info", "window:title", "no_such_command"}) {
      // The sixth request field marks the frame case; app, module and unknown keys are all refused
      // there, from either page.
      const auto decision = config::decide(*built_in_authority(),
                                           {key, "main", "main", page, KEY, true}, KEY);
      EXPECT_EQ(decision.kind, Kind::refuse) << page << " " << key;
      EXPECT_EQ(decision.error, "Command " + std::string(key) + " not allowed by ACL");
    }
  }
  // The invocation key is still checked first.
  testing::internal::CaptureStderr();
  // The frame flag and a wrong key together give a drop, not a refusal, so the key check runs
  // before the frame check.
  const auto guessed = config::decide(*built_in_authority(),
                                      {"app_info", "main", "main", START_PAGE, "guessed", true}, KEY);
  // Captured only to keep the line out of the test output.
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(guessed.kind, Kind::drop);
}

TEST(Gate, TellsLocalPagesByParsedSchemeAndHost) {
  // Only the scheme is compared without regard to case; the host must be exactly localhost, and a
  // scheme without // is not local.
  const std::pair<std::string_view, bool> cases[] = {
      {"app://localhost/index.html", true},
      {"app://localhost/index.html#switch", true},
      {"app://localhost", true},
      {"APP://localhost/", true},
      {"app://localhost.example.com/", false},
      {"app://example.com/localhost", false},
      {"app://localhostx/", false},
      {"app:localhost", false},
      {"https://localhost/", false},
      {"http://ipc.localhost/", false},
      {"https://tolva.example.com/app", false},
      {"about:blank", false},
      {"not an address", false},
      {"", false},
  };
  for (const auto& [address, local] : cases) {
    const auto origin = config::request_origin(address);
    EXPECT_EQ(origin.local, local) << address;
    // A local page is reported with an empty address; any other page keeps its address unchanged,
    // including an empty one.
    EXPECT_EQ(origin.address, local ? "" : std::string(address)) << address;
  }
}

TEST(Gate, MatchesGlobsWholeAndCaseSensitively) {
  struct Case {
    const char* pattern;
    std::string text;
    bool matches;
  };
  // Patterns match the whole text: '?' stands for one character and '*' for any run including
  // none, so '**a' matches 'a'.
  const Case cases[] = {
      {"main", "main", true},
      {"main", "mainx", false},
      {"main", "Main", false},
      {"main", "", false},
      {"", "", true},
      {"", "x", false},
      {"*", "", true},
      {"*", "any label", true},
      {"ma*", "main", true},
      {"ma*", "m", false},
      {"m?in", "main", true},
      {"m?in", "min", false},
      {"*in", "main", true},
      {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "aXbYbZ", false},
      {"**a", "a", true},
      {"*a*a*b", std::string(100000, 'a'), false},
  };
  // The long text has no 'b', so the last case is false; only its first 20 characters go into a
  // failure message.
  for (const auto& c : cases)
    EXPECT_EQ(config::Glob(c.pattern).matches(c.text), c.matches)
        << c.pattern << " ~ " << c.text.substr(0, 20);
}

TEST(Gate, ADenialWinsAndRemoteEntriesAdmitMatchingAddressesOnly) {
  config::ResolvedPolicy policy;
  // Only remote pages matching the pattern get window:title; the local start page is refused
  // because the entry's local flag is false.
  policy.allowed["window:title"] = {entry(false, "https://tolva.example.com/*", {"main"})};
  policy.allowed["window:close"] = {entry(true, "", {"*"})};
  // window:close is allowed for every window label through '*', and this denial overrides that.
  policy.denied["window:close"] = {entry(true, "", {"other"})};
  // No window patterns but a webview pattern: the caller is admitted by its webview label alone.
  policy.allowed["window:theme"] = {entry(true, "", {}, {"view-*"})};
  config::PermissionAuthority authority({}, policy);

  const struct {
    std::string_view key;
    std::string_view window;
    std::string_view webview;
    std::string_view page;
    Kind kind;
  } cases[] = {
      {"window:title", "main", "main", "https://tolva.example.com/app", Kind::module},
      {"window:title", "main", "main", "https://other.example.com/app", Kind::refuse},
      {"window:title", "main", "main", START_PAGE, Kind::refuse},
      // The denial names another window, yet it wins for every window.
      {"window:close", "main", "main", START_PAGE, Kind::refuse},
      {"window:close", "main", "main", INSTALLATION, Kind::refuse},
      // A webview pattern admits the caller whatever its window.
      {"window:theme", "any", "view-1", START_PAGE, Kind::module},
      {"window:theme", "any", "other", START_PAGE, Kind::refuse},
  };
  // Here the window and webview labels differ, unlike in ask.
  for (const auto& c : cases)
    EXPECT_EQ(config::decide(authority, {c.key, c.window, c.webview, c.page, KEY}, KEY).kind,
              c.kind)
        << c.key << " from " << c.page << " in " << c.window << "/" << c.webview;
}

// With app_permissions on, app commands go through the same allow check as module keys: app_info
// has an entry for main, installations has none.
TEST(Gate, AppPermissionsPutAppCommandsThroughTheCheck) {
  config::ResolvedPolicy policy;
  policy.app_permissions = true;
  policy.allowed["app_info"] = {entry(true, "", {"main"})};
  config::PermissionAuthority authority({}, policy);
  EXPECT_EQ(ask("app_info", "main", START_PAGE, authority).kind, Kind::app);
  EXPECT_EQ(ask("installations", "main", START_PAGE, authority).kind, Kind::refuse);
}

TEST(Gate, FailureTexts) {
  // Fixed texts; the refusals in the tests above use the not_allowed form.
  EXPECT_EQ(config::not_allowed("window:close"), "Command window:close not allowed by ACL");
  EXPECT_EQ(config::not_found("fly"), "Command fly not found");
}

}  // namespace

// The build-time generator's parts: grant expansion, inline scripts, script
// hashes, and a start-page folder whose script changes between two builds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "catalogue.h"
#include "config/config.h"
#include "front_end.h"
#include "test_files.h"

namespace {

// Each entry gives a group name, a flag, its commands and its named sets; a set may name commands
// of its group, other sets, or group:name permissions, and loop's two sets name each other.
std::vector<gen::Group> small_catalogue() {
  return {
      {"core", false, {}, {{"default", {"window:default", "path:default"}}}},
      {"path", false, {"join", "basename"}, {{"default", {"join"}}}},
      {"window",
       false,
       {"title", "close"},
       {{"default", {"title", "extra"}}, {"extra", {"title"}}}},
      {"loop", false, {"x"}, {{"a", {"b"}}, {"b", {"a"}}}},
      {"opener", true, {"open_url"}, {}},
  };
}

TEST(Generator, ExpandsSetsRecursivelyIntoSortedKeys) {
  // core:default pulls in window:default, which gives title directly and again through extra, and
  // path:default, which gives join; duplicates collapse and the result is sorted, so three keys
  // remain.
  const auto keys = gen::expand(small_catalogue(), {"core:default", "opener:open_url"});
  ASSERT_TRUE(keys) << keys.error();
  EXPECT_EQ(keys.value(),
            (std::vector<std::string>{"opener:open_url", "path:join", "window:title"}));
}

TEST(Generator, RejectsPermissionsItCannotExpand) {
  // An unknown command, an unknown group, a name without a group and a cycle of sets each give
  // their own error text.
  const std::pair<const char*, const char*> cases[] = {
      {"window:fly", "unknown permission \"window:fly\""},
      {"nowhere:default", "unknown permission \"nowhere:default\""},
      {"default", "\"default\" is not of the form <group>:<name>"},
      {"loop:a", "the set \"loop:a\" includes itself"},
  };
  for (const auto& [permission, error] : cases) {
    const auto keys = gen::expand(small_catalogue(), {permission});
    ASSERT_FALSE(keys) << permission;
    EXPECT_EQ(keys.error(), error);
  }
}

TEST(Generator, TheProjectsCatalogueAndGrantExpandToTheGrantedKeys) {
  // Reads the catalogue and the grant the build uses from the source tree.
  const auto catalogue = gen::read_catalogue(config_test::source("src/shell/permissions"));
  ASSERT_TRUE(catalogue) << catalogue.error();
  std::vector<std::string> order;
  for (const auto& group : catalogue.value()) order.push_back(group.name);
  // The reader keeps a fixed group order, checked here in full.
  EXPECT_EQ(order, (std::vector<std::string>{"core", "app", "event", "image", "menu", "path",
                                             "resources", "tray", "webview", "window", "deep-link",
                                             "dialog", "opener", "updater"}));

  const auto grant = gen::read_grant(config_test::source("config/grant.json"));
  ASSERT_TRUE(grant) << grant.error();
  // The grant names only the window main and no webviews or remote addresses, which matches the
  // gate tests where only main on local pages is admitted.
  EXPECT_EQ(grant.value().windows, std::vector<std::string>{"main"});
  EXPECT_TRUE(grant.value().webviews.empty());
  EXPECT_TRUE(grant.value().remote.empty());

  const auto keys = gen::expand(catalogue.value(), grant.value().permissions);
  ASSERT_TRUE(keys) << keys.error();
  // What the build compiled in is what the files say today.
  EXPECT_EQ(keys.value(), run::inner(config::packaged_assets()).authority->allowed_keys());
}

// Only script elements without a src attribute count: data-src is another attribute, a '>' inside
// a quoted value does not end the tag, comments are skipped, tag names ignore case, and an
// unclosed script yields an empty body.
TEST(Generator, FindsInlineScriptsOnly) {
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"<script src=app.js></script>", {}},
      {"<script type=module src=\"app.js\"></script>", {}},
      {"<script>one()</script>", {"one()"}},
      {"<SCRIPT type='module'>two()</Script >", {"two()"}},
      {"<script data-src=\"x.js\">three()</script>", {"three()"}},
      {"<script title='a > b'>four()</script>", {"four()"}},
      {"<!-- <script>hidden()</script> --><script>\n five()\n</script>", {"\n five()\n"}},
      {"<scripts>not()</scripts><noscript>x</noscript>", {}},
      {"<script>", {""}},
      {"<p>no script</p>", {}},
  };
  for (const auto& [html, scripts] : cases) EXPECT_EQ(gen::inline_scripts(html), scripts) << html;
}

// The hash is quoted: the 8 characters of 'sha256-, then 44 Base64 characters for the 32-byte
// digest, then the closing quote, give 53.
TEST(Generator, ScriptHashIsTheBase64OfTheSha256Digest) {
  const auto empty = gen::script_hash("");
  EXPECT_EQ(empty, "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='");
  EXPECT_EQ(empty.size(), 53u);
  EXPECT_EQ(gen::script_hash("abc"), "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='");
}

// A start-page folder in a temporary directory.
struct Folder {
  std::filesystem::path path;
  Folder() {
    // mkdtemp replaces the six X characters in place and creates the directory; path takes a copy
    // before pattern goes out of scope.
    char pattern[] = "/tmp/tolva-front-end-XXXXXX";
    path = mkdtemp(pattern);
  }
  // Removes the folder and everything written into it.
  ~Folder() { std::filesystem::remove_all(path); }
  void write(const std::string& name, const std::string& text) const {
    // Creates parent folders for nested names such as lib/util.js.
    std::filesystem::create_directories((path / name).parent_path());
    // Binary mode writes the text byte for byte, with no newline conversion.
    std::ofstream(path / name, std::ios::binary) << text;
  }
};

// Builds a configuration holding only a default-src policy and the scanned files and hashes, and
// returns the policy header served for the start page.
std::string header_of(const gen::FrontEnd& front_end) {
  std::vector<config::Assets::File> files;
  for (const auto& file : front_end.files) files.push_back({file.key, file.brotli});
  config::Config config;
  config.settings.content_security_policy = {{"default-src", "'self'"}};
  config.assets = std::make_shared<config::Assets>(files, front_end.global_script_hashes,
                                                   front_end.inline_script_hashes);
  return config::serve(config, "/").value().content_security_policy.value();
}

TEST(Generator, AChangedScriptGetsANewHashAndTheOldOneLeavesTheHeader) {
  Folder folder;
  folder.write("index.html", "<script type=module src=/main.js></script><script>inline()</script>");
  folder.write("main.js", "console.log(1);\n");
  folder.write("lib/util.js", "export const x = 1;\n");
  folder.write("style.css", "body {}\n");

  const auto before = gen::scan_front_end(folder.path);
  ASSERT_TRUE(before) << before.error();
  std::vector<std::string> keys;
  for (const auto& file : before.value().files) keys.push_back(file.key);
  EXPECT_EQ(keys,
            (std::vector<std::string>{"/index.html", "/lib/util.js", "/main.js", "/style.css"}));
  EXPECT_EQ(before.value().global_script_hashes,
            (std::vector<std::string>{gen::script_hash("export const x = 1;\n"),
                                      gen::script_hash("console.log(1);\n")}));
  EXPECT_EQ(before.value().inline_script_hashes.at("/index.html"),
            std::vector<std::string>{gen::script_hash("inline()")});

  // Only main.js changes, so the second scan differs only in that file's hash.
  folder.write("main.js", "console.log(2);\n");
  const auto after = gen::scan_front_end(folder.path);
  ASSERT_TRUE(after) << after.error();
  const auto old_hash = gen::script_hash("console.log(1);\n");
  const auto new_hash = gen::script_hash("console.log(2);\n");
  EXPECT_NE(header_of(before.value()).find(old_hash), std::string::npos);
  EXPECT_EQ(header_of(after.value()).find(old_hash), std::string::npos);
  EXPECT_NE(header_of(after.value()).find(new_hash), std::string::npos);
}

}  // namespace

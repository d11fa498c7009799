// Serving packaged files: the policy header of HTML files, the request-path
// rules and fallbacks, content types, and bodies equal to the source files.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "config/config.h"
#include "front_end.h"
#include "test_files.h"

namespace {

using config_test::read_source;

// Assembled once and shared by every test in this file.
const config::Config& built_in() {
  static const auto config = run::inner(config::packaged_assets());
  return config;
}

// The header split into directive name and sources.
std::map<std::string, std::string> directives(const std::string& header) {
  std::map<std::string, std::string> result;
  std::size_t start = 0;
  // The condition is <=, so the directive after the last '; ' is read too; for "a b; c d" the
  // pieces are "a b" and "c d", after which start becomes 10 and the loop ends.
  while (start <= header.size()) {
    auto end = header.find("; ", start);
    if (end == std::string::npos) end = header.size();
    const auto directive = header.substr(start, end - start);
    const auto space = directive.find(' ');
    // emplace returns false for a name already present, so a repeated directive fails the test.
    EXPECT_TRUE(result.emplace(directive.substr(0, space), directive.substr(space + 1)).second)
        << "repeated directive in " << header;
    start = end + 2;
  }
  return result;
}

TEST(Serve, StartPageCarriesTheFiveDirectivesWithTheScriptHashes) {
  const auto served = config::serve(built_in(), "/index.html");
  ASSERT_TRUE(served);
  ASSERT_TRUE(served->content_security_policy);
  const auto& header = *served->content_security_policy;
  // The header must not end in a separator.
  EXPECT_NE(header.back(), ';');
  EXPECT_NE(header.back(), ' ');

  // The global script hashes come in key order: /app.js, then /links.js.
  const std::map<std::string, std::string> expected = {
      {"default-src", "'self'"},
      {"connect-src", "ipc: http://ipc.localhost"},
      {"img-src", "'self' data:"},
      {"style-src", "'self'"},
      {"script-src", "'self' " + gen::script_hash(read_source("ui/app.js")) + " " +
                         gen::script_hash(read_source("ui/links.js"))},
  };
  EXPECT_EQ(directives(header), expected);
}

TEST(Serve, FindsFilesThroughThePathRulesAndFallbacks) {
  // Trailing slashes are dropped, .html is tried after a bare name, escapes are decoded, and any
  // miss falls back to the start page; /app finds neither app.html nor app/index.html among the
  // built-in files, so it lands there too.
  const std::pair<const char*, const char*> cases[] = {
      {"", "/index.html"},
      {"/", "/index.html"},
      {"/index.html", "/index.html"},
      {"/index.html/", "/index.html"},
      {"/index", "/index.html"},
      {"/links%2Ejs", "/links.js"},
      {"/links.js/", "/links.js"},
      {"/app.css", "/app.css"},
      {"/nowhere", "/index.html"},
      {"/app", "/index.html"},
      {"/%FF", "/index.html"},
  };
  for (const auto& [path, key] : cases) {
    const auto served = config::serve(built_in(), path);
    ASSERT_TRUE(served) << path;
    EXPECT_EQ(served->key, key) << path;
    // Among the keys reached here, only the start page carries a policy header.
    EXPECT_EQ(served->content_security_policy.has_value(), served->key == "/index.html") << path;
  }
}

TEST(Serve, AnswersTheSourceBytesWithTheirContentType) {
  const std::pair<const char*, const char*> files[] = {{"index.html", "text/html"},
                                                       {"app.js", "text/javascript"},
                                                       {"links.js", "text/javascript"},
                                                       {"app.css", "text/css"},
                                                       {"logo.png", "image/png"}};
  for (const auto& [name, type] : files) {
    const auto served = config::serve(built_in(), std::string("/") + name);
    ASSERT_TRUE(served) << name;
    // Each body must equal the source file, so the packaged copy cannot drift from the ui folder.
    const auto source = read_source(std::string("ui/") + name);
    EXPECT_EQ(std::string(served->body.begin(), served->body.end()), source) << name;
    EXPECT_EQ(served->content_type, type) << name;
    // Decompressed anew: a second request answers the same bytes.
    EXPECT_EQ(config::serve(built_in(), std::string("/") + name)->body, served->body);
  }
}

// Packaged files made here, to show the order of the fallbacks.
struct Fixture {
  std::vector<std::vector<std::uint8_t>> streams;
  std::vector<std::string> keys;
  std::vector<config::Assets::File> files;
  config::Config config;

  explicit Fixture(std::initializer_list<const char*> names) {
    for (const char* name : names) {
      keys.emplace_back(name);
      // Each body names its own key, so a response shows which file answered.
      streams.push_back(gen::brotli_compress(std::string("body of ") + name));
    }
    for (std::size_t i = 0; i < keys.size(); ++i) files.push_back({keys[i], streams[i]});
    config.settings.content_security_policy = {{"default-src", "'self'"}};
    config.assets = std::make_shared<config::Assets>(
        files, std::vector<std::string>{"'sha256-A'"},
        std::map<std::string, std::vector<std::string>>{{"/inline.html", {"'sha256-B'"}}});
  }
};

TEST(Serve, TriesHtmlThenIndexThenTheStartPage) {
  Fixture fixture({"/index.html", "/app.html", "/app/index.html", "/docs/index.html",
                   "/inline.html", "/ä.html", "/a/b.js"});
  // /app finds app.html before app/index.html; /docs has no docs.html and gets its index; an
  // escaped slash reaches the nested /a/b.js; /x finds nothing and gets the start page.
  const std::pair<const char*, const char*> cases[] = {
      {"/app", "/app.html"},  {"/docs", "/docs/index.html"}, {"/docs/", "/docs/index.html"},
      {"/%C3%A4", "/ä.html"}, {"/a%2Fb.js", "/a/b.js"},      {"/x", "/index.html"},
  };
  for (const auto& [path, key] : cases) {
    const auto served = config::serve(fixture.config, path);
    ASSERT_TRUE(served) << path;
    EXPECT_EQ(served->key, key) << path;
    EXPECT_EQ(std::string(served->body.begin(), served->body.end()), std::string("body of ") + key);
  }
  // The fallback page gets only the global hash; /inline.html adds its own hash after it.
  EXPECT_EQ(config::serve(fixture.config, "/x")->content_security_policy,
            "default-src 'self'; script-src 'self' 'sha256-A'");
  EXPECT_EQ(config::serve(fixture.config, "/inline.html")->content_security_policy,
            "default-src 'self'; script-src 'self' 'sha256-A' 'sha256-B'");

  Fixture no_start_page({"/app.html"});
  // Without /index.html a miss has no page to fall back to, so serve returns nothing.
  EXPECT_FALSE(config::serve(no_start_page.config, "/nowhere"));
}

TEST(Serve, KeepsAConfiguredScriptSourceAndAddsSelfOnce) {
  Fixture fixture({"/index.html"});
  // The configured sources come first and 'self' appears once; the script hash is added after
  // them.
  fixture.config.settings.content_security_policy["script-src"] = "'self' 'wasm-unsafe-eval'";
  EXPECT_EQ(config::serve(fixture.config, "/")->content_security_policy,
            "default-src 'self'; script-src 'self' 'wasm-unsafe-eval' 'sha256-A'");

  // Without a configured policy no header is sent.
  fixture.config.settings.content_security_policy.clear();
  EXPECT_FALSE(config::serve(fixture.config, "/")->content_security_policy);
}

// One leading and one trailing slash are stripped before percent-decoding, and an empty result
// becomes index.html; so /%2F decodes to a slash that stays, and //a keeps one slash.
TEST(Serve, DecodesRequestPaths) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "index.html"},
      {"/", "index.html"},
      {"//", "index.html"},
      {"/a//", "a/"},
      {"//a", "/a"},
      {"/%2F", "/"},
      {"/%C3%A4.html", "\xC3\xA4.html"},
      {"/%e2%82%ac", "\xE2\x82\xAC"},
      {"/%zz%2", "%zz%2"},
      {"/%FF", "\xEF\xBF\xBD"},
      // A cut-off sequence is one replacement; the byte that cut it stays.
      {"/%E2%82x", "\xEF\xBF\xBDx"},
      {"/%E2%82", "\xEF\xBF\xBD"},
      // Overlong forms and surrogates: one replacement per byte.
      {"/%C0%AF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"/%ED%A0%80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"/%F4%90%80%80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"/%F0%9F%98%80", "\xF0\x9F\x98\x80"},
  };
  // Escapes that are not two hex digits stay as written, and bytes that form no valid UTF-8 become
  // U+FFFD, encoded as EF BF BD.
  for (const auto& [path, expected] : cases)
    EXPECT_EQ(config::request_file_path(path), expected) << path;
}

}  // namespace

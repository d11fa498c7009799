// Our own URL cases: the forms the app meets (installation addresses, app
// links, pages of other schemes) and the fragment setter it uses for routes.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "url/url.h"

namespace {

struct ParseCase {
  const char* input;
  const char* base;  // nullptr: no base
  // nullptr: the parse fails; the other fields are then not looked at.
  const char* href;
  const char* origin;
  const char* host;  // with the port, as the host getter shows it
  const char* pathname;
};

void PrintTo(const ParseCase& test_case, std::ostream* out) {
  *out << '"' << test_case.input << '"';
  if (test_case.base != nullptr) *out << " against \"" << test_case.base << '"';
}

ParseCase fails(const char* input, const char* base = nullptr) {
  return {input, base, nullptr, nullptr, nullptr, nullptr};
}

class ParseTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseTest, Fields) {
  const ParseCase& test_case = GetParam();
  std::optional<url::Url> base;
  if (test_case.base != nullptr) {
    base = url::parse(test_case.base);
    ASSERT_TRUE(base) << "base " << test_case.base;
  }
  const std::optional<url::Url> parsed = url::parse(test_case.input, base ? &*base : nullptr);
  if (test_case.href == nullptr) {
    EXPECT_FALSE(parsed) << "parsed as " << parsed->href();
    return;
  }
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->href(), test_case.href);
  EXPECT_EQ(parsed->origin().serialize(), test_case.origin);
  EXPECT_EQ(parsed->host_with_port(), test_case.host);
  EXPECT_EQ(parsed->pathname(), test_case.pathname);
}

INSTANTIATE_TEST_SUITE_P(
    WebAddresses, ParseTest,
    testing::Values(
        ParseCase{"HTTPS://Example.COM:443/a/../b/./c", nullptr, "https://example.com/b/c",
                  "https://example.com", "example.com", "/b/c"},
        ParseCase{"http://example.com:80", nullptr, "http://example.com/", "http://example.com",
                  "example.com", "/"},
        ParseCase{"http://example.com:8080/x", nullptr, "http://example.com:8080/x",
                  "http://example.com:8080", "example.com:8080", "/x"},
        ParseCase{"https://example.com:0080/", nullptr, "https://example.com:80/",
                  "https://example.com:80", "example.com:80", "/"},
        ParseCase{"https://example.com:/", nullptr, "https://example.com/", "https://example.com",
                  "example.com", "/"},
        fails("https://example.com:65536/"), fails("https://example.com:99999999999999999999/"),
        fails("https://example.com:8a/"),
        ParseCase{"  \t https://exa\nmple.com/a\tb \n", nullptr, "https://example.com/ab",
                  "https://example.com", "example.com", "/ab"},
        ParseCase{"https:example.com", nullptr, "https://example.com/", "https://example.com",
                  "example.com", "/"},
        ParseCase{"https:\\\\example.com\\a\\b", nullptr, "https://example.com/a/b",
                  "https://example.com", "example.com", "/a/b"},
        ParseCase{"https://h/a/%2e%2E/b/%2E/c/.", nullptr, "https://h/b/c/", "https://h", "h",
                  "/b/c/"},
        ParseCase{"https://h/a b/\"q\"/{x}^", nullptr, "https://h/a%20b/%22q%22/%7Bx%7D%5E",
                  "https://h", "h", "/a%20b/%22q%22/%7Bx%7D%5E"},
        ParseCase{"https://h/x?a b'c#d e", nullptr, "https://h/x?a%20b%27c#d%20e", "https://h", "h",
                  "/x"},
        ParseCase{"https://h/\xC3\xA4/\xFF", nullptr, "https://h/%C3%A4/%EF%BF%BD", "https://h",
                  "h", "/%C3%A4/%EF%BF%BD"},
        ParseCase{"ftp://h:21/", nullptr, "ftp://h/", "ftp://h", "h", "/"},
        ParseCase{"wss://h:443/", nullptr, "wss://h/", "wss://h", "h", "/"}, fails("http://"),
        fails("example.com")));

INSTANTIATE_TEST_SUITE_P(
    Hosts, ParseTest,
    testing::Values(
        ParseCase{"https://B\xC3\xBC"
                  "cher.Example/",
                  nullptr, "https://xn--bcher-kva.example/", "https://xn--bcher-kva.example",
                  "xn--bcher-kva.example", "/"},
        ParseCase{"https://fa\xC3\x9F.de/", nullptr, "https://xn--fa-hia.de/",
                  "https://xn--fa-hia.de", "xn--fa-hia.de", "/"},
        ParseCase{"https://%C3%BC.de/", nullptr, "https://xn--tda.de/", "https://xn--tda.de",
                  "xn--tda.de", "/"},
        ParseCase{"https://ex%41mple.com/", nullptr, "https://example.com/", "https://example.com",
                  "example.com", "/"},
        fails("https://exa mple.com/"), fails("https://exa%20mple.com/"), fails("https://a%25b/"),
        fails("https://\xFF/"),
        ParseCase{"http://0x7f.0.0.1/", nullptr, "http://127.0.0.1/", "http://127.0.0.1",
                  "127.0.0.1", "/"},
        ParseCase{"http://0177.1/", nullptr, "http://127.0.0.1/", "http://127.0.0.1", "127.0.0.1",
                  "/"},
        ParseCase{"http://2130706433/", nullptr, "http://127.0.0.1/", "http://127.0.0.1",
                  "127.0.0.1", "/"},
        fails("http://192.168.0.257."),
        ParseCase{"http://10.0.65535/", nullptr, "http://10.0.255.255/", "http://10.0.255.255",
                  "10.0.255.255", "/"},
        ParseCase{"http://1.2.3.4./", nullptr, "http://1.2.3.4/", "http://1.2.3.4", "1.2.3.4", "/"},
        fails("http://1.2.3.4.5/"), fails("http://0x100000000/"), fails("http://4294967296/"),
        ParseCase{"http://4294967295/", nullptr, "http://255.255.255.255/",
                  "http://255.255.255.255", "255.255.255.255", "/"},
        fails("http://example.1/"),
        ParseCase{"http://1.example/", nullptr, "http://1.example/", "http://1.example",
                  "1.example", "/"},
        ParseCase{"http://[0:0:0:0:0:0:0:1]:8080/", nullptr, "http://[::1]:8080/",
                  "http://[::1]:8080", "[::1]:8080", "/"},
        ParseCase{"http://[2001:DB8:0:0:1:0:0:1]/", nullptr, "http://[2001:db8::1:0:0:1]/",
                  "http://[2001:db8::1:0:0:1]", "[2001:db8::1:0:0:1]", "/"},
        ParseCase{"http://[1:0:0:2::3:0]/", nullptr, "http://[1::2:0:0:3:0]/",
                  "http://[1::2:0:0:3:0]", "[1::2:0:0:3:0]", "/"},
        ParseCase{"http://[::ffff:192.168.0.1]/", nullptr, "http://[::ffff:c0a8:1]/",
                  "http://[::ffff:c0a8:1]", "[::ffff:c0a8:1]", "/"},
        fails("http://[1::2::3]/"), fails("http://[::1/"), fails("http://[::1.2.3]/"),
        fails("http://[1:2:3:4:5:6:7:8:9]/"),
        ParseCase{"https://user:p@ss:w@rd@host/", nullptr, "https://user:p%40ss%3Aw%40rd@host/",
                  "https://host", "host", "/"},
        ParseCase{"https://:secret@host/", nullptr, "https://:secret@host/", "https://host", "host",
                  "/"},
        ParseCase{"https://@host/", nullptr, "https://host/", "https://host", "host", "/"},
        fails("https://user@/"),
        ParseCase{"sc://H%C3%9Cst:99/x", nullptr, "sc://H%C3%9Cst:99/x", "null", "H%C3%9Cst:99",
                  "/x"},
        ParseCase{"sc://\xC3\x9C/x", nullptr, "sc://%C3%9C/x", "null", "%C3%9C", "/x"},
        fails("sc://a b/")));

INSTANTIATE_TEST_SUITE_P(
    OtherSchemes, ParseTest,
    testing::Values(
        ParseCase{"tolva://Pair?url=https%3A%2F%2FExample.com&code=ab", nullptr,
                  "tolva://Pair?url=https%3A%2F%2FExample.com&code=ab", "null", "Pair", ""},
        ParseCase{"tolva://p%61ir/x#y", nullptr, "tolva://p%61ir/x#y", "null", "p%61ir", "/x"},
        ParseCase{"TOLVA://switch", nullptr, "tolva://switch", "null", "switch", ""},
        ParseCase{"blob:https://example.com:443/0f1e", nullptr, "blob:https://example.com:443/0f1e",
                  "https://example.com", "", "https://example.com:443/0f1e"},
        ParseCase{"blob:http://127.0.0.1:8080/0f1e", nullptr, "blob:http://127.0.0.1:8080/0f1e",
                  "http://127.0.0.1:8080", "", "http://127.0.0.1:8080/0f1e"},
        ParseCase{"blob:null/0f1e", nullptr, "blob:null/0f1e", "null", "", "null/0f1e"},
        ParseCase{"blob:ws://example.com/", nullptr, "blob:ws://example.com/", "null", "",
                  "ws://example.com/"},
        ParseCase{"data:text/plain,Hello World!#top", nullptr, "data:text/plain,Hello World!#top",
                  "null", "", "text/plain,Hello World!"},
        ParseCase{"data:,a \x01"
                  "b  ?c",
                  nullptr, "data:,a %01b %20?c", "null", "", ",a %01b %20"},
        ParseCase{"about:blank", nullptr, "about:blank", "null", "", "blank"},
        ParseCase{"mailto:Someone@Example.com?subject=Hi there", nullptr,
                  "mailto:Someone@Example.com?subject=Hi%20there", "null", "",
                  "Someone@Example.com"},
        ParseCase{"file:///C|/x/../y", nullptr, "file:///C:/y", "null", "", "/C:/y"},
        ParseCase{"file://localhost/etc/hosts", nullptr, "file:///etc/hosts", "null", "",
                  "/etc/hosts"},
        ParseCase{"file://C:/x", nullptr, "file:///C:/x", "null", "", "/C:/x"},
        ParseCase{"sc:/.//x", nullptr, "sc:/.//x", "null", "", "//x"}));

INSTANTIATE_TEST_SUITE_P(
    WithBase, ParseTest,
    testing::Values(
        ParseCase{"../c?q#f", "https://h/a/b/x", "https://h/a/c?q#f", "https://h", "h", "/a/c"},
        ParseCase{"//other:8080/x", "https://h/a", "https://other:8080/x", "https://other:8080",
                  "other:8080", "/x"},
        ParseCase{"?q", "https://h/a/b?old#f", "https://h/a/b?q", "https://h", "h", "/a/b"},
        ParseCase{"", "https://h/a/b?q#f", "https://h/a/b?q", "https://h", "h", "/a/b"},
        ParseCase{"https:x", "https://h/a/b", "https://h/a/x", "https://h", "h", "/a/x"},
        ParseCase{"http:x", "https://h/a/b", "http://x/", "http://x", "x", "/"},
        ParseCase{"#frag", "data:text/plain,x", "data:text/plain,x#frag", "null", "",
                  "text/plain,x"},
        fails("other", "data:text/plain,x"),
        ParseCase{"/..//../d", "file:///C:/a/b", "file:///C:/d", "null", "", "/C:/d"},
        ParseCase{"D|/e", "file:///C:/a/b", "file:///D:/e", "null", "", "/D:/e"},
        ParseCase{"x/y", "sc://h", "sc://h/x/y", "null", "h", "/x/y"}));

// Ill-formed UTF-8 reads the way a UTF-8 decoder of the Encoding standard
// (TextDecoder in a page) reads it: one U+FFFD per maximal ill-formed part.
TEST(IllFormedUtf8, BecomesReplacementCharacters) {
  struct Case {
    const char* bytes;
    const char* pathname;
  };
  const Case cases[] = {
      {"\xFF", "/%EF%BF%BD"},
      {"\xE2\x82", "/%EF%BF%BD"},                                     // cut short
      {"\xE2\x82x", "/%EF%BF%BDx"},                                   // cut short, then ASCII
      {"\xF0\x9F\x98\x80", "/%F0%9F%98%80"},                          // well-formed
      {"\xF0\x9F\x98", "/%EF%BF%BD"},                                 // cut short
      {"\xC0\xAF", "/%EF%BF%BD%EF%BF%BD"},                            // overlong
      {"\xED\xA0\x80", "/%EF%BF%BD%EF%BF%BD%EF%BF%BD"},               // surrogate
      {"\xF4\x90\x80\x80", "/%EF%BF%BD%EF%BF%BD%EF%BF%BD%EF%BF%BD"},  // above U+10FFFF
      {"\x80\x80", "/%EF%BF%BD%EF%BF%BD"},                            // lone continuation bytes
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(test_case.bytes)));
    const auto parsed = url::parse(std::string("https://h/") + test_case.bytes);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->pathname(), test_case.pathname);
  }
}

TEST(SameOrigin, ComparesSchemeHostAndPort) {
  struct Pair {
    const char* a;
    const char* b;
    bool same;
  };
  const Pair pairs[] = {
      {"https://example.com", "https://EXAMPLE.com:443/x?y#z", true},
      {"https://example.com", "http://example.com", false},
      {"https://example.com", "https://example.com:8443", false},
      {"https://example.com", "https://www.example.com", false},
      {"http://[::1]/", "http://[0:0::1]:80/a", true},
      {"http://127.0.0.1/", "http://0x7f.1/", true},
      {"blob:https://a.example/0f1e", "https://a.example/page", true},
      {"data:text/plain,x", "data:text/plain,x", false},
      {"tolva://switch", "tolva://switch", false},
      {"file:///x", "file:///x", false},
  };
  for (const Pair& pair : pairs) {
    SCOPED_TRACE(std::string(pair.a) + " vs " + pair.b);
    const auto a = url::parse(pair.a);
    const auto b = url::parse(pair.b);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(url::same_origin(a->origin(), b->origin()), pair.same);
    EXPECT_EQ(url::same_origin(b->origin(), a->origin()), pair.same);
  }
}

TEST(SameOrigin, OriginKeepsTheHostKind) {
  const auto address = url::parse("http://[::1]:8080/");
  ASSERT_TRUE(address);
  const url::Origin origin = address->origin();
  EXPECT_FALSE(origin.opaque);
  EXPECT_EQ(origin.scheme, "http");
  EXPECT_EQ(origin.host, (url::Host{url::HostKind::ipv6, "[::1]"}));
  EXPECT_EQ(origin.port, 8080);
}

TEST(SetFragment, EncodesWithTheFragmentSetAndKeepsEscapes) {
  struct Case {
    const char* address;
    const char* fragment;
    const char* href;
  };
  const char* const code = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
  const std::string pair = std::string("pair?url=https%3A%2F%2Fx&code=") + code;
  const Case cases[] = {
      {"app://localhost/index.html", pair.c_str(),
       nullptr},  // filled in below: the route stays exactly as given
      {"app://localhost/index.html#old", "switch", "app://localhost/index.html#switch"},
      {"https://h/", "a b<c>`d\"e%zz%41", "https://h/#a%20b%3Cc%3E%60d%22e%zz%41"},
      {"https://h/", "\xC3\xA4\t\n?#/", "https://h/#%C3%A4?#/"},
      {"https://h/", "#x", "https://h/##x"},
      {"https://h/", "", "https://h/#"},
      {"data:x y", "f", "data:x y#f"},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(std::string(test_case.address) + " + " + test_case.fragment);
    auto address = url::parse(test_case.address);
    ASSERT_TRUE(address);
    address->set_fragment(test_case.fragment);
    const std::string expected = test_case.href != nullptr
                                     ? test_case.href
                                     : std::string("app://localhost/index.html#") + pair;
    EXPECT_EQ(address->href(), expected);
    // The serialisation reads back as the same URL.
    const auto again = url::parse(address->href());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->href(), expected);
  }
}

}  // namespace

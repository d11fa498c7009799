// The command bodies and the app cookie.
#include "installations/commands.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "installations/json.h"
#include "temp_dir.h"

namespace {

using common::Cookie;
using common::SameSite;
using installations::Store;
using installations_test::read_bytes;
using installations_test::TempDir;

Cookie expected_cookie(std::string value, std::string domain, bool secure) {
  return Cookie{"tolva_app", std::move(value), std::move(domain), "/", 31536000, secure,
                false,       SameSite::lax};
}

struct CookieCase {
  const char* address;
  std::optional<Cookie> cookie;
};

class AppCookieTest : public testing::TestWithParam<CookieCase> {};

TEST_P(AppCookieTest, BuildsTheCookieForTheHost) {
  EXPECT_EQ(installations::app_cookie(GetParam().address, "0.1.0", "macos"), GetParam().cookie)
      << GetParam().address;
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, AppCookieTest,
    testing::Values(CookieCase{"https://tolva.example/firma/app",
                               expected_cookie("macos/0.1.0", "tolva.example", true)},
                    CookieCase{"http://tolva.example:8080",
                               expected_cookie("macos/0.1.0", "tolva.example", false)},
                    CookieCase{"https://Bücher.example",
                               expected_cookie("macos/0.1.0", "xn--bcher-kva.example", true)},
                    CookieCase{"http://[::1]:3000", expected_cookie("macos/0.1.0", "[::1]", false)},
                    CookieCase{"not an address", std::nullopt},
                    CookieCase{"mailto:anna@tolva.example", std::nullopt},
                    CookieCase{"", std::nullopt}));

TEST(AppCookie, ValueJoinsPlatformAndFullVersionUnencoded) {
  auto cookie = installations::app_cookie("https://tolva.example", "1.2.3-beta.1+build.7");
  ASSERT_TRUE(cookie);
  EXPECT_EQ(cookie->value, std::string(common::PLATFORM) + "/1.2.3-beta.1+build.7");
}

class CommandsTest : public testing::Test {
 protected:
  std::optional<std::string> remember(std::string_view url) {
    return installations::remember_installation(
        *store_, url, "0.1.0", [this](const Cookie& cookie) { cookies_.push_back(cookie); });
  }
  std::filesystem::path file() const { return temp_.path() / "installations.json"; }

  TempDir temp_;
  std::shared_ptr<Store> store_ = Store::load(temp_.path());
  std::vector<Cookie> cookies_;
};

TEST_F(CommandsTest, RememberAnswersTheNormalFormAndSetsTheCookieEveryTime) {
  EXPECT_EQ(remember(" HTTPS://Tolva.Example/app/ "), "https://tolva.example/app");
  const auto written = read_bytes(file());
  EXPECT_EQ(written,
            installations::to_json_pretty(
                {{"https://tolva.example/app"}, "https://tolva.example/app", std::nullopt}));

  // Already first and last: nothing to write, but the cookie is set again.
  std::filesystem::remove(file());
  EXPECT_EQ(remember("https://tolva.example/app"), "https://tolva.example/app");
  EXPECT_FALSE(std::filesystem::exists(file()));

  const Cookie cookie =
      expected_cookie(std::string(common::PLATFORM) + "/0.1.0", "tolva.example", true);
  EXPECT_EQ(cookies_, (std::vector<Cookie>{cookie, cookie}));
}

TEST_F(CommandsTest, RememberOfARefusedAddressAnswersNothingAndSetsNoCookie) {
  for (const char* url : {"ftp://tolva.example", "tolva.example", ""}) {
    EXPECT_EQ(remember(url), std::nullopt) << url;
  }
  EXPECT_TRUE(cookies_.empty());
  EXPECT_FALSE(std::filesystem::exists(file()));
}

TEST_F(CommandsTest, RememberWithoutAWebviewStillRemembers) {
  EXPECT_EQ(installations::remember_installation(*store_, "https://tolva.example", "0.1.0", {}),
            "https://tolva.example");
  EXPECT_EQ(store_->get().list, std::vector<std::string>{"https://tolva.example"});
}

TEST_F(CommandsTest, ForgetAndSetStandardChangeTheRecordAsGiven) {
  remember("https://b.example");
  remember("https://a.example");
  installations::set_standard_installation(*store_, "https://a.example");
  EXPECT_EQ(store_->get(), (Installations{{"https://a.example", "https://b.example"},
                                          "https://a.example",
                                          "https://a.example"}));

  // Not in the list as written: no change, no write.
  std::filesystem::remove(file());
  installations::forget_installation(*store_, "https://a.example/");
  installations::set_standard_installation(*store_, "https://a.example");
  EXPECT_FALSE(std::filesystem::exists(file()));

  installations::forget_installation(*store_, "https://a.example");
  EXPECT_EQ(read_bytes(file()),
            installations::to_json_pretty({{"https://b.example"}, std::nullopt, std::nullopt}));

  installations::set_standard_installation(*store_, "https://b.example");
  installations::set_standard_installation(*store_, "https://c.example");
  EXPECT_EQ(store_->get(), (Installations{{"https://b.example"}, std::nullopt, std::nullopt}));
  installations::set_standard_installation(*store_, "https://b.example");
  installations::set_standard_installation(*store_, std::nullopt);
  EXPECT_EQ(read_bytes(file()),
            installations::to_json_pretty({{"https://b.example"}, std::nullopt, std::nullopt}));
}

}  // namespace

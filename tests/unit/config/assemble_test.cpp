// Assembling the built-in configuration: its values, the generated data
// against the source files, fatal failures, and the start-up thread.
#include <gtest/gtest.h>
#include <pthread.h>

#include <stdexcept>

#include "config/built_in.h"
#include "config/config.h"
#include "config/startup_thread.h"
#include "icon.h"
#include "test_files.h"

namespace {

using config_test::read_source;

// Runs the same assembly the app uses over the packaged assets and pins each built-in setting, so
// any change to the built-in values must be mirrored here.
TEST(Assemble, HoldsTheAppsSettingsAndPackageInformation) {
  const auto config = run::inner(config::packaged_assets());
  const auto& settings = config.settings;
  EXPECT_EQ(settings.product_name, "Tolva");
  EXPECT_EQ(settings.version, "0.1.0");
  EXPECT_EQ(settings.identifier, "org.tolva.TolvaApp");
  EXPECT_TRUE(settings.global_script_api);
  // Compared as an unordered map, so only the set of directive names and their sources matters,
  // not the order they are listed in.
  EXPECT_EQ(settings.content_security_policy, (std::unordered_map<std::string, std::string>{
                                                  {"connect-src", "ipc: http://ipc.localhost"},
                                                  {"default-src", "'self'"},
                                                  {"img-src", "'self' data:"},
                                                  {"style-src", "'self'"}}));

  ASSERT_EQ(settings.services.size(), 2u);
  EXPECT_EQ(settings.services[0].first, "deep-link");
  // The comparison is on the dumped text, so key order, nesting and spacing must match exactly.
  EXPECT_EQ(settings.services[0].second.dump(),
            R"({"desktop":{"schemes":["tolva"]},"mobile":[{"appLink":false,"scheme":["tolva"]}]})");
  EXPECT_EQ(settings.services[1].first, "updater");
  EXPECT_EQ(settings.services[1].second.dump(), R"({"endpoints":[],"pubkey":""})");

  EXPECT_EQ(settings.front_end_dist, "../ui");
  EXPECT_TRUE(settings.bundle_active);
  EXPECT_EQ(settings.bundle_icons, (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png",
                                                             "icons/128x128@2x.png",
                                                             "icons/icon.icns", "icons/icon.ico"}));

  EXPECT_EQ(config.package.name, "Tolva");
  // The parts are major, minor and patch, then an empty pre-release and an empty build; text()
  // must print them back as the settings' version string.
  EXPECT_EQ(config.package.version, (config::SemVer{0, 1, 0, "", ""}));
  EXPECT_EQ(config.package.version.text(), settings.version);
  EXPECT_EQ(config.package.authors, "");
  EXPECT_EQ(config.package.description, "Tolva app for macOS, Windows, iOS and Android");
  EXPECT_EQ(config.package.package_name, "tolva-app");
  EXPECT_FALSE(config.app_icon);
  EXPECT_TRUE(config.authority);
  EXPECT_TRUE(config.assets);
}

TEST(Assemble, CarriesTheSourceFilesAsGenerated) {
  const auto config = run::inner(config::packaged_assets());

  // The window icon: the first PNG of the bundle icons, as RGBA pixels.
  const auto& icon = config.default_window_icon;
  // A 32 by 32 icon at four bytes per pixel gives 32 × 32 × 4 = 4096 bytes.
  EXPECT_EQ(icon.width, 32u);
  EXPECT_EQ(icon.height, 32u);
  ASSERT_EQ(icon.rgba.size(), 4096u);
  // The PNG is decoded again at test time, so a generated icon older than its source file fails
  // the byte comparison below.
  const auto decoded = gen::decode_rgba(config_test::source("config/icons/32x32.png"));
  ASSERT_TRUE(decoded) << decoded.error();
  EXPECT_TRUE(std::equal(icon.rgba.begin(), icon.rgba.end(), decoded.value().rgba.begin(),
                         decoded.value().rgba.end()));

  const char* scripts[] = {"shell.js", "deep-link.js", "dialog.js", "opener.js", "updater.js"};
  // Scripts are compared by position, so their order in the configuration is checked as well as
  // their contents.
  ASSERT_EQ(config.global_scripts.size(), std::size(scripts));
  for (std::size_t i = 0; i < std::size(scripts); ++i)
    EXPECT_EQ(config.global_scripts[i], read_source(std::string("src/shell/scripts/") + scripts[i]))
        << scripts[i];

  EXPECT_EQ(config::page_script(), read_source("page-script/tolva-app.js"));
  // Assets::get looks up the exact key; a missing one gives a false result here rather than the
  // start page.
  EXPECT_TRUE(config.assets->get("/index.html"));
  EXPECT_FALSE(config.assets->get("/missing.html"));
}

TEST(Assemble, AVersionThatIsNoSemanticVersionIsFatal) {
  // Too few parts, an empty text, a prefix and an empty pre-release: each must make assemble throw
  // std::runtime_error.
  for (const char* version : {"0.1", "", "v0.1.0", "0.1.0-"}) {
    auto values = config::built_in();
    values.version = version;
    EXPECT_THROW(config::assemble(values, config::packaged_assets()), std::runtime_error)
        << version;
  }
}

TEST(Assemble, RunsOnANamedThreadWithAnEightMebibyteStack) {
  std::size_t stack_size = 0;
  char name[16] = {};
  const auto result = run::on_startup_thread(
      [&] {
        // The task records the stack size and the name of the thread it runs on before it
        // assembles.
        pthread_attr_t attributes;
        pthread_getattr_np(pthread_self(), &attributes);
        pthread_attr_getstacksize(&attributes, &stack_size);
        pthread_attr_destroy(&attributes);
        // Linux thread names hold at most 15 characters plus the terminator, hence the 16-byte
        // buffer.
        pthread_getname_np(pthread_self(), name, sizeof name);
        return run::inner(config::packaged_assets());
      },
      8 * 1024 * 1024);
  ASSERT_TRUE(result) << result.error();
  // 8 * 1024 * 1024 = 8388608 bytes, the eight mebibytes requested above.
  EXPECT_EQ(stack_size, 8u * 1024 * 1024);
  EXPECT_STREQ(name, "tolva-config");

  // The form without a stack size must succeed too and give the same version.
  const auto assembled = run::assemble(config::packaged_assets());
  ASSERT_TRUE(assembled) << assembled.error();
  EXPECT_EQ(assembled.value().package.version.text(), "0.1.0");
}

TEST(Assemble, ReportsTheStartUpFailuresInOneLine) {
  // No system hands out a stack of half the address space.
  const auto no_thread = run::assemble(config::packaged_assets(), SIZE_MAX / 2);
  ASSERT_FALSE(no_thread);
  // rfind with start position 0 can only match at the beginning, so this checks a prefix; the
  // reason the system gives must follow it.
  EXPECT_EQ(no_thread.error().rfind("unable to create thread with 8MiB stack: ", 0), 0u)
      << no_thread.error();
  EXPECT_GT(no_thread.error().size(),
            std::string("unable to create thread with 8MiB stack: ").size());

  const auto failed = run::on_startup_thread(
      []() -> config::Config { throw std::runtime_error("bad version\nsecond line"); },
      8 * 1024 * 1024);
  ASSERT_FALSE(failed);
  // A thrown exception becomes the error text behind a fixed prefix, with the newline turned into
  // a space so the message stays on one line.
  EXPECT_EQ(failed.error(),
            "the generated configuration failed during its creation: bad version second line");
}

}  // namespace

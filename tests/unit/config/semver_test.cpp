// Semantic versions: what parses, what does not, and printing back.
#include "config/semver.h"

#include <gtest/gtest.h>

namespace {

TEST(SemVer, ParsesTheBuiltInVersionIntoItsParts) {
  // parse gives an empty result on invalid text; the fields are major, minor, patch, pre-release
  // and build, the last two empty when absent.
  const auto version = config::SemVer::parse("0.1.0");
  ASSERT_TRUE(version);
  EXPECT_EQ(*version, (config::SemVer{0, 1, 0, "", ""}));
  EXPECT_EQ(version->text(), "0.1.0");

  const auto full = config::SemVer::parse("1.22.333-rc.1+build.7");
  ASSERT_TRUE(full);
  // The '-' and '+' separators are not kept in the pre-release and build fields.
  EXPECT_EQ(*full, (config::SemVer{1, 22, 333, "rc.1", "build.7"}));
}

TEST(SemVer, ValidVersionsPrintBackUnchanged) {
  // 18446744073709551615 is 2^64 − 1, and leading zeros are accepted in build metadata such as
  // +001.
  for (const char* text :
       {"1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-0.3.7", "1.0.0-x.7.z.92", "1.0.0-x-y-z.--",
        "1.0.0+20130313144700", "1.0.0-beta+exp.sha.5114f85", "1.0.0+21AF26D3----117B344092BD",
        "1.0.0+001", "18446744073709551615.0.0"}) {
    const auto version = config::SemVer::parse(text);
    ASSERT_TRUE(version) << text;
    EXPECT_EQ(version->text(), text);
  }
}

TEST(SemVer, RejectsInvalidVersions) {
  // Leading zeros in numbers, empty parts, a separator with nothing after it, characters outside
  // letters, digits and hyphen, surrounding spaces, signs, and 18446744073709551616, one past 2^64
  // − 1, are all rejected.
  for (const char* text : {"",
                           "1",
                           "1.2",
                           "1.2.3.4",
                           "01.2.3",
                           "1.02.3",
                           "1.2.03",
                           "1.2.3-",
                           "1.2.3+",
                           "1.2.3-01",
                           "1.2.3-a..b",
                           "1.2.3-a.",
                           "1.2.3+a_b",
                           "1.2.3-ä",
                           "a.b.c",
                           "v1.2.3",
                           " 1.2.3",
                           "1.2.3 ",
                           "-1.2.3",
                           "1.-2.3",
                           "+1.2.3",
                           "1..3",
                           "18446744073709551616.0.0",
                           "1.2.3-+b"}) {
    // The quotes make the cases with blanks at the edges visible in a failure message.
    EXPECT_FALSE(config::SemVer::parse(text)) << '"' << text << '"';
  }
}

}  // namespace

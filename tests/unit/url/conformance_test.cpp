// Runs the web-platform-tests URL cases (urltestdata.json, read at run time
// from outside the project) through our parser and compares every field.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "url_fields.h"

namespace {

std::optional<std::filesystem::path> find_test_data() {
  std::vector<std::filesystem::path> candidates;
  if (const char* from_environment = std::getenv("TOLVA_URL_TESTDATA")) {
    candidates.emplace_back(from_environment);
  }
  candidates.emplace_back(std::filesystem::path(TOLVA_SOURCE_DIR) /
                          "../shared/testdata/url/urltestdata.json");
  candidates.emplace_back("/work/shared/testdata/url/urltestdata.json");
  for (const auto& candidate : candidates) {
    if (std::filesystem::is_regular_file(candidate)) return candidate;
  }
  return std::nullopt;
}

// Cases that ICU 72 (UTS #46 of Unicode 15.0), the version on this system,
// cannot pass: it reports "xn--" labels whose Punycode part is empty or
// decodes to mapped code points as invalid ACE labels, while the current
// standard accepts them. The test checks that they still fail, so that an
// ICU update that fixes them shows up here.
const std::map<std::string, std::string>& icu_version_exceptions() {
  static const std::map<std::string, std::string> exceptions = [] {
    const std::string mapped = "ICU 72 rejects the decoded label (mapped code points)";
    const std::string empty = "ICU 72 rejects the empty Punycode label \"xn--\"";
    return std::map<std::string, std::string>{
        {"http://a.b.c.xn--pokxncvks", mapped},
        {"http://10.0.0.xn--pokxncvks", mapped},
        {"http://a.b.c.XN--pokxncvks", mapped},
        {"http://a.b.c.Xn--pokxncvks", mapped},
        {"http://10.0.0.XN--pokxncvks", mapped},
        {"http://10.0.0.xN--pokxncvks", mapped},
        {"file://xn--/p", empty},
        {"https://xn--/", empty},
    };
  }();
  return exceptions;
}

TEST(UrlConformance, WebPlatformTestCases) {
  const auto path = find_test_data();
  if (!path) {
    GTEST_SKIP() << "urltestdata.json not found: set TOLVA_URL_TESTDATA or place it at "
                    "../shared/testdata/url/ beside the project";
  }
  std::ifstream file(*path);
  const nlohmann::json cases = nlohmann::json::parse(file, nullptr, /*allow_exceptions=*/false);
  ASSERT_TRUE(cases.is_array()) << "cannot read " << *path;

  for (const nlohmann::json& test_case : cases) {
    if (!test_case.is_object()) continue;  // comments between the cases
    const std::string input = test_case.at("input");
    std::optional<std::string> base;
    if (test_case.at("base").is_string()) base = test_case.at("base").get<std::string>();
    SCOPED_TRACE("input " + nlohmann::json(input).dump() +
                 (base ? " base " + nlohmann::json(*base).dump() : std::string(" no base")));

    const std::optional<url::Url> parsed = url_testing::parse_with_base(input, base);
    if (const auto exception = icu_version_exceptions().find(input);
        exception != icu_version_exceptions().end() && !base) {
      EXPECT_FALSE(parsed) << "now passes; remove it from the exceptions (" << exception->second
                           << ")";
      continue;
    }
    if (test_case.value("failure", false)) {
      EXPECT_FALSE(parsed) << "parsed as " << parsed->href();
      continue;
    }
    ASSERT_TRUE(parsed) << "failed to parse";
    const nlohmann::json actual = url_testing::url_fields(*parsed);
    for (const char* field : {"href", "origin", "protocol", "username", "password", "host",
                              "hostname", "port", "pathname", "search", "hash"}) {
      if (!test_case.contains(field)) continue;  // e.g. the origin of file URLs
      EXPECT_EQ(actual.at(field), test_case.at(field)) << "field " << field;
    }
  }
}

}  // namespace

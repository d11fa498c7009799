// Which launch arguments are app links, the line for each one that is not,
// and the schemes read from the app-link service's settings.
#include "shell/gtk/application/launch_links.h"

#include <gtest/gtest.h>

namespace {

using shell::gtk::app_link_schemes;
using shell::gtk::launch_links;
using Texts = std::vector<std::string>;

// What filter collects: the arguments kept as links, and each line handed to the report callback.
struct Filtered {
  Texts links;
  Texts lines;
};

// The schemes default to the single scheme "tolva". The lambda captures result by reference, so
// lines fill in while launch_links runs and links are assigned once it returns.
Filtered filter(const Texts& arguments, const Texts& schemes = {"tolva"}) {
  Filtered result;
  result.links = launch_links(arguments, schemes,
                              [&](const std::string& line) { result.lines.push_back(line); });
  return result;
}

TEST(LaunchLinks, KeepsArgumentsOfTheAppLinkSchemeOnly) {
  struct Case {
    const char* argument;
    bool link;
  };
  const Case cases[] = {
      {"tolva://switch", true},
      {"tolva://pair?url=https%3A%2F%2Ftolva.example&code=00", true},
      {"TOLVA://switch", true},  // a scheme is case-insensitive
      {"tolva:pair", true},      // no slashes, still the scheme's address
      {"https://example.org/", false},
      {"http://tolva/", false},
      {"tolva-test://switch", false},
      {"tolvax://switch", false},
      {"file:///home/anna/report.pdf", false},
      {"report.pdf", false},  // not an absolute address
      {"/home/anna/tolva://switch", false},
      {"", false},
  };
  for (const auto& c : cases) {
    const Filtered result = filter({c.argument});
    EXPECT_EQ(result.links, c.link ? Texts{c.argument} : Texts{}) << c.argument;
    // Exactly one line per ignored argument, and none for a link.
    ASSERT_EQ(result.lines.size(), c.link ? 0u : 1u) << c.argument;
    if (!c.link) {
      // The line quotes the argument and names the scheme followed by a colon.
      EXPECT_EQ(result.lines[0],
                std::string("Ignoring \"") + c.argument + "\", which is not a tolva: link");
    }
  }
}

TEST(LaunchLinks, KeepsTheOrderOfTheLinksAndNamesEachIgnoredArgument) {
  const Filtered result =
      filter({"https://example.org/", "tolva://pair?code=1", "report.pdf", "tolva://switch"});
  // Links keep their order among the arguments; ignored ones are left out, not reordered.
  EXPECT_EQ(result.links, (Texts{"tolva://pair?code=1", "tolva://switch"}));
  EXPECT_EQ(result.lines, (Texts{"Ignoring \"https://example.org/\", which is not a tolva: link",
                                 "Ignoring \"report.pdf\", which is not a tolva: link"}));
}

TEST(LaunchLinks, WithoutSchemesNothingIsALink) {
  const Filtered result = filter({"tolva://switch"}, {});
  EXPECT_EQ(result.links, Texts{});
  // With no schemes to name, the line says "app link" instead.
  EXPECT_EQ(result.lines, (Texts{"Ignoring \"tolva://switch\", which is not an app link"}));
}

// Builds Settings whose services are the given name and JSON pairs, with every other field left
// default.
config::Settings with_services(std::vector<std::pair<std::string, nlohmann::json>> services) {
  config::Settings settings;
  settings.services = std::move(services);
  return settings;
}

TEST(AppLinkSchemes, AreTheDesktopSchemesOfTheDeepLinkSettingsInLowerCase) {
  using nlohmann::json;
  struct Case {
    const char* what;
    config::Settings settings;
    Texts schemes;
  };
  // A deep-link entry with only a mobile list; its "phone" scheme must not be picked up.
  const json mobile_only = {{"mobile", json::array({{{"scheme", {"phone"}}}})}};
  // Schemes come only from the desktop.schemes array of the deep-link service. Entries are
  // lowercased in order ("Tolva", "OTHER" gives "tolva", "other") and non-text entries are
  // skipped. Any other shape gives no schemes.
  const Case cases[] = {
      {"the built-in form",
       with_services(
           {{"deep-link", {{"desktop", {{"schemes", {"tolva"}}}}, {"mobile", json::array()}}},
            {"updater", {{"endpoints", json::array()}}}}),
       {"tolva"}},
      {"several, in capitals",
       with_services({{"deep-link", {{"desktop", {{"schemes", {"Tolva", "OTHER"}}}}}}}),
       {"tolva", "other"}},
      {"entries that are no text are passed over",
       with_services({{"deep-link", {{"desktop", {{"schemes", {1, "tolva", nullptr}}}}}}}),
       {"tolva"}},
      {"no deep-link service", with_services({{"updater", json::object()}}), {}},
      {"mobile schemes only", with_services({{"deep-link", mobile_only}}), {}},
      {"schemes that are no list",
       with_services({{"deep-link", {{"desktop", {{"schemes", "tolva"}}}}}}),
       {}},
  };
  for (const auto& c : cases) EXPECT_EQ(app_link_schemes(c.settings), c.schemes) << c.what;
}

}  // namespace

// The spell checker's languages from the locale's variables, and the choice
// among them by the dictionaries that are installed.
#include "shell/gtk/web/spelling_languages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

using Variables = std::map<std::string, std::string>;

std::vector<std::string> languages_of(const Variables& variables) {
  return shell::gtk::locale_languages([&](const char* name) -> std::optional<std::string> {
    auto found = variables.find(name);
    if (found == variables.end()) return std::nullopt;
    return found->second;
  });
}

TEST(LocaleLanguages, FromTheLocaleVariables) {
  const struct {
    Variables variables;
    std::vector<std::string> languages;
  } cases[] = {
      {{}, {}},
      {{{"LANG", "de_DE.UTF-8"}}, {"de_DE"}},
      {{{"LANG", "de_AT.ISO-8859-15@euro"}}, {"de_AT"}},
      // LC_ALL before LC_MESSAGES before LANG; an empty one does not count.
      {{{"LC_ALL", "fr_FR.UTF-8"}, {"LC_MESSAGES", "it_IT"}, {"LANG", "de_DE"}}, {"fr_FR"}},
      {{{"LC_ALL", ""}, {"LC_MESSAGES", "it_IT.UTF-8"}, {"LANG", "de_DE"}}, {"it_IT"}},
      // LANGUAGE comes first, each language once.
      {{{"LANGUAGE", "de_DE:en_US"}, {"LANG", "en_US.UTF-8"}}, {"de_DE", "en_US"}},
      {{{"LANGUAGE", "de_CH:de::en_GB.UTF-8"}, {"LANG", "de_CH.UTF-8"}}, {"de_CH", "de", "en_GB"}},
      // The C locale names no language, and makes LANGUAGE count for nothing.
      {{{"LANG", "C.UTF-8"}}, {}},
      {{{"LANG", "POSIX"}}, {}},
      {{{"LANGUAGE", "de_DE"}, {"LANG", "C.UTF-8"}}, {}},
      {{{"LANGUAGE", "de_DE"}}, {}},
      {{{"LANGUAGE", "de_DE"}, {"LC_ALL", "C"}, {"LANG", "en_US.UTF-8"}}, {}},
  };
  for (const auto& [variables, languages] : cases) {
    std::string described;
    for (const auto& [name, value] : variables) described += name + "=" + value + " ";
    EXPECT_EQ(languages_of(variables), languages) << described;
  }
}

TEST(SpellingLanguages, ThoseWithADictionaryElseGerman) {
  const auto installed = [](std::vector<std::string> dictionaries) {
    return [dictionaries](const std::string& language) {
      return std::find(dictionaries.begin(), dictionaries.end(), language) != dictionaries.end();
    };
  };
  using shell::gtk::spelling_languages;
  using Languages = std::vector<std::string>;
  EXPECT_EQ(spelling_languages({"de_DE", "en_US"}, installed({"en_US", "de_DE"})),
            (Languages{"de_DE", "en_US"}));
  EXPECT_EQ(spelling_languages({"fr_FR", "en_US"}, installed({"en_US", "de_DE"})),
            Languages{"en_US"});
  EXPECT_EQ(spelling_languages({"fr_FR"}, installed({"en_US", "de_DE"})), Languages{"de_DE"});
  EXPECT_EQ(spelling_languages({}, installed({"en_US"})), Languages{"de_DE"});
}

}  // namespace

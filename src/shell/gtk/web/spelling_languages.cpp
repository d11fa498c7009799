// The spell checker's languages from the locale's environment variables.
#include "shell/gtk/web/spelling_languages.h"

#include <algorithm>
#include <string_view>

namespace shell::gtk {
namespace {

// "de_DE.UTF-8@euro" as "de_DE": the codeset and the modifier say nothing
// about the language.
std::string language_of(std::string_view locale) {
  // With neither '.' nor '@' present, find_first_of gives npos and the whole locale is kept. So
  // "de_DE" stays "de_DE" and "C.UTF-8" becomes "C".
  return std::string(locale.substr(0, locale.find_first_of(".@")));
}

bool names_no_language(const std::string& language) {
  return language.empty() || language == "C" || language == "POSIX";
}

// Skips names that name no language and any already present, so the first-seen order is kept.
void add(std::vector<std::string>& languages, const std::string& language) {
  if (names_no_language(language)) return;
  if (std::find(languages.begin(), languages.end(), language) == languages.end())
    languages.push_back(language);
}

}  // namespace

std::vector<std::string> locale_languages(const Environment& environment) {
  std::string messages;
  // Only the first of these that is set and non-empty counts: with LC_ALL="" and
  // LANG="fr_FR.UTF-8", messages becomes "fr_FR".
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    auto value = environment(name);
    if (value && !value->empty()) {
      messages = language_of(*value);
      break;
    }
  }
  std::vector<std::string> languages;
  // When all three are unset or empty, or the locale is C or POSIX, the list is empty and LANGUAGE
  // is not read.
  if (names_no_language(messages)) return languages;

  if (auto list = environment("LANGUAGE")) {
    std::string_view rest = *list;
    // Splits on colons, and add drops empty pieces such as the one in "fr::de".
    // LANGUAGE="fr_FR:de" with LANG="en_US.UTF-8" gives fr_FR, de, en_US.
    while (!rest.empty()) {
      const std::size_t colon = rest.find(':');
      add(languages, language_of(rest.substr(0, colon)));
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  add(languages, messages);
  return languages;
}

std::vector<std::string> spelling_languages(
    const std::vector<std::string>& languages,
    const std::function<bool(const std::string& language)>& has_dictionary) {
  std::vector<std::string> usable;
  for (const auto& language : languages)
    if (has_dictionary(language)) usable.push_back(language);
  // The fallback is added only when no language had a dictionary, so the result is never empty.
  if (usable.empty()) usable.push_back(FALLBACK_SPELLING_LANGUAGE);
  return usable;
}

}  // namespace shell::gtk

// Which languages the spell checker of text fields uses: those of the
// person's locale for which a dictionary is installed, German where there is
// none. Worked out from the values the environment gives, so that it can be
// tested without one. Platform-free.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace shell::gtk {

// What the environment holds for a variable, or nothing when it is unset.
using Environment = std::function<std::optional<std::string>(const char* name)>;

// The languages of the locale, in order and each once: the list in LANGUAGE
// (colon-separated), then the locale of messages, that is the first of
// LC_ALL, LC_MESSAGES and LANG that is set and not empty. Each is written as
// its language and territory ("de_DE.UTF-8@euro" gives "de_DE"). The C and
// POSIX locales name no language, and as in gettext LANGUAGE counts only
// where the locale of messages is not one of them.
std::vector<std::string> locale_languages(const Environment& environment);

// The language checked when none of the locale has a dictionary.
inline constexpr const char* FALLBACK_SPELLING_LANGUAGE = "de_DE";

// Of the locale's languages those with a dictionary, else the fallback.
std::vector<std::string> spelling_languages(
    const std::vector<std::string>& languages,
    const std::function<bool(const std::string& language)>& has_dictionary);

}  // namespace shell::gtk

// Choosing the spell checker's languages and turning it on.
#include "shell/gtk/web/spell_checking.h"

#include <glib.h>

#include <optional>
#include <string>
#include <vector>

#include "shell/gtk/web/spelling_languages.h"

namespace shell::gtk {
namespace {

// Long enough for the loads of the start to have settled.
constexpr guint DELAY_MS = 1000;

void set_languages(WebKitWebContext* context, const std::vector<std::string>& languages) {
  std::vector<const char*> names;
  for (const auto& language : languages) names.push_back(language.c_str());
  names.push_back(nullptr);
  webkit_web_context_set_spell_checking_languages(context, names.data());
}

std::vector<std::string> loaded_languages(WebKitWebContext* context) {
  std::vector<std::string> loaded;
  if (const char* const* names = webkit_web_context_get_spell_checking_languages(context))
    for (; *names; ++names) loaded.emplace_back(*names);
  return loaded;
}

// WebKit keeps, of the languages it is given, those it finds a dictionary
// for, in their order, and answers those; only when it found none is it
// given German instead.
void turn_on(WebKitWebContext* context) {
  const auto wanted = locale_languages([](const char* name) -> std::optional<std::string> {
    const char* value = g_getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
  });
  std::vector<std::string> loaded;
  if (!wanted.empty()) {
    set_languages(context, wanted);
    loaded = loaded_languages(context);
  }
  const auto chosen = spelling_languages(wanted, [&](const std::string& language) {
    for (const auto& each : loaded)
      if (each == language) return true;
    return false;
  });
  if (chosen != loaded) set_languages(context, chosen);
  webkit_web_context_set_spell_checking_enabled(context, TRUE);
}

gboolean on_timer(gpointer data) {
  auto& web = *static_cast<WebData*>(data);
  web.spell_checking.timer = 0;
  web.spell_checking.on = true;
  if (web.context) turn_on(web.context.get());
  return G_SOURCE_REMOVE;
}

}  // namespace

void check_spelling_soon(WebData& data) {
  auto& state = data.spell_checking;
  if (state.on) return;
  if (state.timer != 0) g_source_remove(state.timer);
  state.timer = g_timeout_add(DELAY_MS, on_timer, &data);
}

}  // namespace shell::gtk

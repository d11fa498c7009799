// What a value of the settings portal's color-scheme key asks of GTK's dark
// preference, as the portal's two read methods and its change signal hand
// it over.
#include "shell/gtk/desktop/color_scheme.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct Case {
  const char* value;  // GVariant text form; nullptr for no value
  std::optional<bool> dark;
};

TEST(DarkPreference, FollowsTheKeyAndLeavesEverythingElseToGtk) {
  const Case cases[] = {
      {"uint32 1", true},
      {"uint32 2", false},
      {"uint32 0", std::nullopt},  // no preference
      {"uint32 3", std::nullopt},  // a value this build does not know
      {"<uint32 1>", true},        // ReadOne and SettingChanged: one variant
      {"<<uint32 2>>", false},     // Read: a variant in a variant
      {"<<uint32 0>>", std::nullopt},
      {"1", std::nullopt},  // int32, not the key's type
      {"'prefer-dark'", std::nullopt},
      {"<'prefer-dark'>", std::nullopt},
      {"(uint32 1,)", std::nullopt},
      {nullptr, std::nullopt},
  };
  for (const auto& [text, dark] : cases) {
    GVariant* value =
        text ? g_variant_ref_sink(g_variant_parse(nullptr, text, nullptr, nullptr, nullptr))
             : nullptr;
    ASSERT_TRUE(value || !text) << text;
    EXPECT_EQ(shell::gtk::dark_preference(value), dark) << (text ? text : "no value");
    if (value) g_variant_unref(value);
  }
}

}  // namespace

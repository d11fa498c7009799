// Accelerators of the app's menu in GTK's notation, and the ones that
// cannot be translated.
#include "shell/gtk/menu/accelerators.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  const char* accelerator;
  const char* gtk;
};

class Translated : public testing::TestWithParam<Case> {};

TEST_P(Translated, GivesTheGtkName) {
  auto result = shell::gtk::gtk_accelerator(GetParam().accelerator);
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result.value(), GetParam().gtk);
}

INSTANTIATE_TEST_SUITE_P(
    MenuAccelerators, Translated,
    testing::Values(Case{"CmdOrCtrl+Shift+O", "<Control><Shift>o"}, Case{"Cmd+R", "<Super>r"},
                    Case{"Cmd+[", "<Super>bracketleft"}, Case{"Cmd+]", "<Super>bracketright"},
                    Case{"CmdOrCtrl+=", "<Control>equal"}, Case{"CmdOrCtrl+-", "<Control>minus"},
                    Case{"CmdOrCtrl+0", "<Control>0"},
                    // Names are not case-sensitive; a repeated modifier counts once.
                    Case{"cmdorctrl+shift+o", "<Control><Shift>o"},
                    Case{"Ctrl+CmdOrCtrl+Q", "<Control>q"}, Case{"Alt+F4", "<Alt>F4"},
                    Case{"CmdOrCtrl++", "<Control>plus"}, Case{"O", "o"}));

TEST(Accelerator, RejectsWhatItCannotName) {
  for (const char* accelerator :
       {"", "CmdOrCtrl+", "Hyper+O", "CmdOrCtrl+Shift", "Cmd+F25", "CmdOrCtrl+Ö", "Cmd+R+"}) {
    auto result = shell::gtk::gtk_accelerator(accelerator);
    ASSERT_FALSE(result.ok()) << accelerator;
    EXPECT_NE(result.error().find("invalid accelerator"), std::string::npos) << result.error();
  }
}

}  // namespace

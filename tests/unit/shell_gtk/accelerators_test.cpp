// Accelerators of the app's menu in GTK's notation, the ones that cannot be
// translated, and the pointer gestures written in the same notation.
#include "shell/gtk/menu/accelerators.h"

#include <gtest/gtest.h>

namespace {

// One row: the accelerator in the menu's notation and the GTK accelerator string expected from it.
struct Case {
  const char* accelerator;
  const char* gtk;
};

// Parameterized over Case, so each translation is reported as a test of its own.
class Translated : public testing::TestWithParam<Case> {};

TEST_P(Translated, GivesTheGtkName) {
  // gtk_accelerator returns a result holding either the GTK string or an error message, which is
  // printed on failure.
  auto result = shell::gtk::gtk_accelerator(GetParam().accelerator);
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result.value(), GetParam().gtk);
}

// CmdOrCtrl and Ctrl become <Control>, Cmd becomes <Super>. Punctuation becomes GTK key names such
// as bracketleft and equal. In "CmdOrCtrl++" the final + is the key, giving plus. Letters are
// lowercased, function keys keep their case, and Numpad keys become KP_ names.
INSTANTIATE_TEST_SUITE_P(
    MenuAccelerators, Translated,
    testing::Values(Case{"CmdOrCtrl+Shift+O", "<Control><Shift>o"}, Case{"Cmd+R", "<Super>r"},
                    Case{"Cmd+[", "<Super>bracketleft"}, Case{"Cmd+]", "<Super>bracketright"},
                    Case{"CmdOrCtrl+=", "<Control>equal"}, Case{"CmdOrCtrl+-", "<Control>minus"},
                    Case{"CmdOrCtrl+0", "<Control>0"},
                    // Names are not case-sensitive; a repeated modifier counts once.
                    Case{"cmdorctrl+shift+o", "<Control><Shift>o"},
                    Case{"Ctrl+CmdOrCtrl+Q", "<Control>q"}, Case{"Alt+F4", "<Alt>F4"},
                    Case{"CmdOrCtrl++", "<Control>plus"}, Case{"O", "o"},
                    // The keys a person on this desktop expects beside them.
                    Case{"CmdOrCtrl+Plus", "<Control>plus"}, Case{"F5", "F5"},
                    Case{"F11", "F11"}, Case{"Alt+Left", "<Alt>Left"},
                    Case{"Alt+Right", "<Alt>Right"}, Case{"CmdOrCtrl+NumpadAdd", "<Control>KP_Add"},
                    Case{"CmdOrCtrl+NumpadSubtract", "<Control>KP_Subtract"},
                    Case{"CmdOrCtrl+Numpad0", "<Control>KP_0"}, Case{"numpad9", "KP_9"}));

TEST(Accelerator, RejectsWhatItCannotName) {
  // These are rejected: empty text, a trailing +, a modifier without a key, an unknown modifier,
  // keys out of range (F25, Numpad10), a non-ASCII letter, and pointer gestures, which
  // pointer_gesture handles instead.
  for (const char* accelerator :
       {"", "CmdOrCtrl+", "Hyper+O", "CmdOrCtrl+Shift", "Cmd+F25", "CmdOrCtrl+Ö", "Cmd+R+",
        "Numpad10", "NumpadA", "CmdOrCtrl+WheelUp", "MouseBack"}) {
    auto result = shell::gtk::gtk_accelerator(accelerator);
    ASSERT_FALSE(result.ok()) << accelerator;
    // Every rejection reports itself as an invalid accelerator.
    EXPECT_NE(result.error().find("invalid accelerator"), std::string::npos) << result.error();
  }
}

using shell::gtk::PointerGesture;
using Kind = PointerGesture::Kind;

// Gesture names ignore case as key names do. Modifiers form a bit set: Ctrl+Shift ORs CONTROL and
// SHIFT, and Cmd gives SUPER.
TEST(PointerGesture, NamesTheGestureAndItsModifiers) {
  const struct {
    const char* text;
    PointerGesture gesture;
  } cases[] = {
      {"MouseBack", {Kind::back_button, 0}},
      {"mouseforward", {Kind::forward_button, 0}},
      {"CmdOrCtrl+WheelUp", {Kind::wheel_up, shell::gtk::CONTROL}},
      {"Ctrl+WheelDown", {Kind::wheel_down, shell::gtk::CONTROL}},
      {"Ctrl+Shift+WheelUp", {Kind::wheel_up, shell::gtk::CONTROL | shell::gtk::SHIFT}},
      {"Alt+Cmd+MouseBack", {Kind::back_button, shell::gtk::ALT | shell::gtk::SUPER}},
  };
  for (const auto& [text, gesture] : cases) {
    // The answer has two layers: an empty optional means the text is no gesture, and a present
    // result that is not ok means a gesture with a bad modifier.
    auto result = shell::gtk::pointer_gesture(text);
    ASSERT_TRUE(result.has_value()) << text;
    ASSERT_TRUE(result->ok()) << result->error();
    EXPECT_EQ(result->value(), gesture) << text;
  }
}

TEST(PointerGesture, KeysAreNoGestureAndUnknownModifiersFail) {
  // Keys, a bare "Wheel" and empty text are no gesture at all, so the optional is empty rather
  // than holding an error.
  for (const char* key : {"CmdOrCtrl+R", "F5", "CmdOrCtrl++", "Wheel", ""})
    EXPECT_FALSE(shell::gtk::pointer_gesture(key).has_value()) << key;
  auto unknown = shell::gtk::pointer_gesture("Hyper+WheelUp");
  ASSERT_TRUE(unknown.has_value());
  ASSERT_FALSE(unknown->ok());
  // The error names the unknown modifier.
  EXPECT_NE(unknown->error().find("Hyper"), std::string::npos) << unknown->error();
}

}  // namespace

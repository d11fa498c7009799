// Accelerators in the shell's notation ("CmdOrCtrl+Shift+O": modifiers and
// a key joined by "+") turned into GTK accelerator names ("<Control><Shift>o").
// "CmdOrCtrl" is Control on this desktop and "Cmd" the Super key. The same
// notation names pointer gestures ("Ctrl+WheelUp", "MouseBack"), which GTK
// has no accelerators for: those are read as gestures instead.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"

namespace shell::gtk {

common::Result<std::string> gtk_accelerator(std::string_view accelerator);

// The modifiers held with a pointer gesture, as bits.
enum Modifier : unsigned { CONTROL = 1u << 0, SHIFT = 1u << 1, ALT = 1u << 2, SUPER = 1u << 3 };

struct PointerGesture {
  // The mouse's side buttons (8 and 9) and the wheel's steps.
  enum class Kind { back_button, forward_button, wheel_up, wheel_down };
  Kind kind = Kind::back_button;
  unsigned modifiers = 0;  // Modifier bits

  friend bool operator==(const PointerGesture&, const PointerGesture&) = default;
};

// Nothing when the text names a key rather than a pointer gesture; an error
// when it names a gesture with a modifier that does not exist.
std::optional<common::Result<PointerGesture>> pointer_gesture(std::string_view accelerator);

}  // namespace shell::gtk

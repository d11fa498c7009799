// Accelerators in the shell's notation ("CmdOrCtrl+Shift+O": modifiers and
// a key joined by "+") turned into GTK accelerator names ("<Control><Shift>o").
// "CmdOrCtrl" is Control on this desktop and "Cmd" the Super key.
#pragma once

#include <string>
#include <string_view>

#include "common/result.h"

namespace shell::gtk {

common::Result<std::string> gtk_accelerator(std::string_view accelerator);

}  // namespace shell::gtk

// The app's menu rendered as the application's menu bar: a GMenu whose
// custom items activate one parameterised action with the item's id, and
// whose standard items activate the shell's own actions. Items this desktop
// has no action for (Services, Hide Others, Show All) are left out. Every
// item's keys become accelerators of its action, its pointer gestures
// bindings that the windows' views answer.
#pragma once

#include <gio/gio.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/result.h"
#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/menu/accelerators.h"
#include "shell/menu_model.h"

namespace shell::gtk {

struct RenderedMenu {
  struct Submenu {
    std::string label;
    std::vector<std::string> items;  // the labels of the rendered items
  };

  // A pointer gesture and the detailed name of the action it activates.
  struct PointerBinding {
    PointerGesture gesture;
    std::string action;
  };

  GObjectPtr<GMenu> model;
  // Detailed action names with their GTK accelerators, the one the menu
  // shows first.
  std::vector<std::pair<std::string, std::vector<std::string>>> accelerators;
  std::vector<PointerBinding> pointer_bindings;
  std::vector<Submenu> submenus;
  std::optional<AboutInfo> about;
};

// Fails on an accelerator or gesture that cannot be translated.
common::Result<RenderedMenu> render_menu(const Menu& menu);

}  // namespace shell::gtk

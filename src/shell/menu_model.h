// The application menu as plain data: the app builds it, the backend renders
// it as the window's menu bar and reports selections of custom items by id.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace shell {

struct AboutInfo {
  std::optional<std::string> name;
  std::optional<std::string> version;
  std::optional<std::string> copyright;
  std::optional<std::string> website;
  std::optional<std::string> website_label;
  std::optional<std::string> comments;

  friend bool operator==(const AboutInfo&, const AboutInfo&) = default;
};

// The standard items whose action the desktop supplies; find (the find bar
// of the focused window) and print (the page of the focused window, with
// the desktop's print dialog) are the shell's own.
enum class StandardItem {
  about, services, hide, hide_others, show_all, quit, close_window,
  undo, redo, cut, copy, paste, select_all, fullscreen, minimize, maximize,
  find, print,
};

struct MenuItem {
  enum class Kind { custom, standard, separator };
  Kind kind = Kind::separator;
  std::string id;     // custom items
  std::string label;  // custom and standard items
  bool enabled = true;
  // In the shell's notation: modifiers and key joined by "+"; "CmdOrCtrl"
  // is Control here, "Cmd" the Super key.
  std::optional<std::string> accelerator;
  // Further keys that choose the item, in the same notation, and pointer
  // gestures: "MouseBack" and "MouseForward" (the mouse's side buttons),
  // "WheelUp" and "WheelDown", each with modifiers ("Ctrl+WheelUp"). The
  // menu shows the first of all its keys that holds Control ("Ctrl" or
  // "CmdOrCtrl"), else the accelerator, else the first further key.
  std::vector<std::string> more_accelerators;
  StandardItem standard = StandardItem::about;  // standard items
  std::optional<AboutInfo> about;                // the About item

  friend bool operator==(const MenuItem&, const MenuItem&) = default;
};

struct Submenu {
  std::string label;
  std::vector<MenuItem> items;

  friend bool operator==(const Submenu&, const Submenu&) = default;
};

struct Menu {
  std::vector<Submenu> submenus;
  // Items that no submenu shows but whose keys choose them all the same.
  std::vector<MenuItem> unlisted;

  friend bool operator==(const Menu&, const Menu&) = default;
};

struct MenuEvent {
  std::string id;
};

}  // namespace shell

// The menu bar's tree: labels, ids and accelerators of every item, and the
// further keys that a person on this desktop expects of the same commands.
#include <optional>
#include <string>
#include <vector>

#include "menu/menu.h"

namespace menu {
namespace {

using shell::MenuItem;
using shell::StandardItem;

MenuItem custom(std::string id, std::string label, std::optional<std::string> accelerator) {
  MenuItem item;
  item.kind = MenuItem::Kind::custom;
  item.id = std::move(id);
  item.label = std::move(label);
  item.enabled = true;
  item.accelerator = std::move(accelerator);
  return item;
}

MenuItem standard(StandardItem which, std::string label) {
  MenuItem item;
  item.kind = MenuItem::Kind::standard;
  item.standard = which;
  item.label = std::move(label);
  return item;
}

MenuItem separator() { return MenuItem{}; }

// The item with further keys: the ones a person knows from the desktop's
// other applications, beside the accelerator the menu was designed with.
MenuItem with_keys(MenuItem item, std::vector<std::string> keys) {
  item.more_accelerators = std::move(keys);
  return item;
}

// The find bar of the focused window.
MenuItem find() {
  MenuItem item = standard(StandardItem::find, "Suchen …");
  item.accelerator = "CmdOrCtrl+F";
  return item;
}

shell::AboutInfo about_info(shell::App& app) {
  shell::AboutInfo about;
  // The product name is a literal here; it must agree with the configured one.
  about.name = "Tolva";
  about.version = app.package_version().text();
  about.copyright = "© 2026 Tolva";
  about.website = "https://tolva.app";
  about.website_label = "tolva.app";
  about.comments = "Die App für deine Tolva-Installationen.";
  return about;
}

}  // namespace

common::Result<shell::Menu> build(shell::App& app) {
  MenuItem about = standard(StandardItem::about, "Über Tolva");
  about.about = about_info(app);

  shell::Menu menu;
  menu.submenus = {
      {"Tolva",
       {
           about,
           custom("update", "Nach Updates suchen …", std::nullopt),
           separator(),
           standard(StandardItem::services, "Dienste"),
           separator(),
           standard(StandardItem::hide, "Tolva ausblenden"),
           standard(StandardItem::hide_others, "Andere ausblenden"),
           standard(StandardItem::show_all, "Alle einblenden"),
           separator(),
           with_keys(standard(StandardItem::quit, "Tolva beenden"), {"CmdOrCtrl+Q"}),
       }},
      {"Installation",
       {
           custom("switch", "Installation wechseln …", "CmdOrCtrl+Shift+O"),
           separator(),
           with_keys(standard(StandardItem::close_window, "Fenster schließen"), {"CmdOrCtrl+W"}),
       }},
      {"Bearbeiten",
       {
           standard(StandardItem::undo, "Widerrufen"),
           standard(StandardItem::redo, "Wiederholen"),
           separator(),
           standard(StandardItem::cut, "Ausschneiden"),
           standard(StandardItem::copy, "Kopieren"),
           standard(StandardItem::paste, "Einsetzen"),
           standard(StandardItem::select_all, "Alles auswählen"),
           separator(),
           find(),
       }},
      {"Ansicht",
       {
           with_keys(custom("reload", "Neu laden", "Cmd+R"), {"CmdOrCtrl+R", "F5"}),
           with_keys(custom("back", "Zurück", "Cmd+["), {"Alt+Left", "MouseBack"}),
           with_keys(custom("forward", "Vorwärts", "Cmd+]"), {"Alt+Right", "MouseForward"}),
           separator(),
           // "+" is a key of its own on a German keyboard, where "=" needs Shift.
           with_keys(custom("zoom-in", "Vergrößern", "CmdOrCtrl+="),
                     {"CmdOrCtrl+Plus", "CmdOrCtrl+NumpadAdd", "CmdOrCtrl+WheelUp"}),
           with_keys(custom("zoom-out", "Verkleinern", "CmdOrCtrl+-"),
                     {"CmdOrCtrl+NumpadSubtract", "CmdOrCtrl+WheelDown"}),
           with_keys(custom("zoom-reset", "Originalgröße", "CmdOrCtrl+0"), {"CmdOrCtrl+Numpad0"}),
           separator(),
           with_keys(standard(StandardItem::fullscreen, "Vollbild"), {"F11"}),
       }},
      {"Fenster",
       {
           standard(StandardItem::minimize, "Im Dock ablegen"),
           standard(StandardItem::maximize, "Zoomen"),
       }},
  };
  // Printing the page has no item, only its key.
  MenuItem print = standard(StandardItem::print, "Drucken");
  print.accelerator = "CmdOrCtrl+P";
  menu.unlisted = {print};
  return menu;
}

}  // namespace menu

// The menu bar's tree: labels, ids and accelerators of every item.
#include <optional>
#include <string>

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
           standard(StandardItem::quit, "Tolva beenden"),
       }},
      {"Installation",
       {
           custom("switch", "Installation wechseln …", "CmdOrCtrl+Shift+O"),
           separator(),
           standard(StandardItem::close_window, "Fenster schließen"),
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
       }},
      {"Ansicht",
       {
           custom("reload", "Neu laden", "Cmd+R"),
           custom("back", "Zurück", "Cmd+["),
           custom("forward", "Vorwärts", "Cmd+]"),
           separator(),
           custom("zoom-in", "Vergrößern", "CmdOrCtrl+="),
           custom("zoom-out", "Verkleinern", "CmdOrCtrl+-"),
           custom("zoom-reset", "Originalgröße", "CmdOrCtrl+0"),
           separator(),
           standard(StandardItem::fullscreen, "Vollbild"),
       }},
      {"Fenster",
       {
           standard(StandardItem::minimize, "Im Dock ablegen"),
           standard(StandardItem::maximize, "Zoomen"),
       }},
  };
  return menu;
}

}  // namespace menu

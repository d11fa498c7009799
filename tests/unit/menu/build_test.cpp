// The menu bar's model against the expected tree. Expected texts are spelled
// as UTF-8 bytes so that a look-alike (three full stops for the ellipsis, a
// decomposed umlaut) cannot pass.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fake_shell.h"
#include "menu/menu.h"

namespace {

using shell::MenuItem;
using shell::StandardItem;
using Kind = MenuItem::Kind;

// One expected menu item. standard is compared only for standard items, so its default matters
// only there.
struct Row {
  std::string submenu;
  Kind kind;
  std::string id;
  std::string label;
  std::optional<std::string> accelerator;
  StandardItem standard = StandardItem::about;
  std::vector<std::string> more_accelerators = {};
};

Row custom(std::string submenu, std::string id, std::string label,
           std::optional<std::string> accelerator) {
  return {std::move(submenu), Kind::custom, std::move(id), std::move(label),
          std::move(accelerator)};
}
// Standard items carry no id and, unless given otherwise, no accelerator.
Row standard(std::string submenu, StandardItem which, std::string label) {
  return {std::move(submenu), Kind::standard, "", std::move(label), std::nullopt, which};
}
Row separator(std::string submenu) { return {std::move(submenu), Kind::separator, "", "", {}}; }
Row with_keys(Row row, std::vector<std::string> keys) {
  row.more_accelerators = std::move(keys);
  return row;
}

// The literals are split after hex escapes because a following letter such as b or e would
// otherwise be read as part of the escape. The find row is spelled out because standard() gives no
// accelerator.
const std::vector<Row> kExpected = {
    standard("Tolva", StandardItem::about,
             "\xC3\x9C"
             "ber Tolva"),
    custom("Tolva", "update", "Nach Updates suchen \xE2\x80\xA6", std::nullopt),
    separator("Tolva"),
    standard("Tolva", StandardItem::services, "Dienste"),
    separator("Tolva"),
    standard("Tolva", StandardItem::hide, "Tolva ausblenden"),
    standard("Tolva", StandardItem::hide_others, "Andere ausblenden"),
    standard("Tolva", StandardItem::show_all, "Alle einblenden"),
    separator("Tolva"),
    with_keys(standard("Tolva", StandardItem::quit, "Tolva beenden"), {"CmdOrCtrl+Q"}),

    custom("Installation", "switch", "Installation wechseln \xE2\x80\xA6", "CmdOrCtrl+Shift+O"),
    separator("Installation"),
    with_keys(standard("Installation", StandardItem::close_window,
                       "Fenster schlie\xC3\x9F"
                       "en"),
              {"CmdOrCtrl+W"}),

    standard("Bearbeiten", StandardItem::undo, "Widerrufen"),
    standard("Bearbeiten", StandardItem::redo, "Wiederholen"),
    separator("Bearbeiten"),
    standard("Bearbeiten", StandardItem::cut, "Ausschneiden"),
    standard("Bearbeiten", StandardItem::copy, "Kopieren"),
    standard("Bearbeiten", StandardItem::paste, "Einsetzen"),
    standard("Bearbeiten", StandardItem::select_all, "Alles ausw\xC3\xA4hlen"),
    separator("Bearbeiten"),
    {"Bearbeiten", Kind::standard, "", "Suchen \xE2\x80\xA6", "CmdOrCtrl+F", StandardItem::find},

    with_keys(custom("Ansicht", "reload", "Neu laden", "Cmd+R"), {"CmdOrCtrl+R", "F5"}),
    with_keys(custom("Ansicht", "back",
                     "Zur\xC3\xBC"
                     "ck",
                     "Cmd+["),
              {"Alt+Left", "MouseBack"}),
    with_keys(custom("Ansicht", "forward", "Vorw\xC3\xA4rts", "Cmd+]"),
              {"Alt+Right", "MouseForward"}),
    separator("Ansicht"),
    with_keys(custom("Ansicht", "zoom-in",
                     "Vergr\xC3\xB6\xC3\x9F"
                     "ern",
                     "CmdOrCtrl+="),
              {"CmdOrCtrl+Plus", "CmdOrCtrl+NumpadAdd", "CmdOrCtrl+WheelUp"}),
    with_keys(custom("Ansicht", "zoom-out", "Verkleinern", "CmdOrCtrl+-"),
              {"CmdOrCtrl+NumpadSubtract", "CmdOrCtrl+WheelDown"}),
    with_keys(custom("Ansicht", "zoom-reset",
                     "Originalgr\xC3\xB6\xC3\x9F"
                     "e",
                     "CmdOrCtrl+0"),
              {"CmdOrCtrl+Numpad0"}),
    separator("Ansicht"),
    with_keys(standard("Ansicht", StandardItem::fullscreen, "Vollbild"), {"F11"}),

    standard("Fenster", StandardItem::minimize, "Im Dock ablegen"),
    standard("Fenster", StandardItem::maximize, "Zoomen"),
};

// One running row index walks all submenus together. ASSERT_LT stops on an extra item, and the
// final check catches missing ones.
TEST(MenuBuild, TreeMatchesTheExpectedItemsInOrder) {
  fake::FakeApp app;
  auto built = menu::build(app);
  ASSERT_TRUE(built.ok()) << built.error();
  const shell::Menu& menu = built.value();

  std::vector<std::string> submenu_labels;
  for (const auto& submenu : menu.submenus) submenu_labels.push_back(submenu.label);
  EXPECT_EQ(submenu_labels, (std::vector<std::string>{"Tolva", "Installation", "Bearbeiten",
                                                      "Ansicht", "Fenster"}));

  size_t row = 0;
  for (const auto& submenu : menu.submenus) {
    for (const MenuItem& item : submenu.items) {
      ASSERT_LT(row, kExpected.size()) << "extra item " << item.label << " in " << submenu.label;
      const Row& want = kExpected[row++];
      // row has already been incremented here, so the trace shows a row number that starts at 1.
      SCOPED_TRACE(submenu.label + " / " + want.label + " (row " + std::to_string(row) + ")");
      EXPECT_EQ(submenu.label, want.submenu);
      // ASSERT because the checks below depend on the kind.
      ASSERT_EQ(item.kind, want.kind);
      EXPECT_EQ(item.label, want.label);
      EXPECT_EQ(item.accelerator, want.accelerator);
      EXPECT_EQ(item.more_accelerators, want.more_accelerators);
      // Custom items are told apart by their id and must be enabled. Standard items and separators
      // have no id.
      if (want.kind == Kind::custom) {
        EXPECT_EQ(item.id, want.id);
        EXPECT_TRUE(item.enabled);
      } else {
        EXPECT_TRUE(item.id.empty());
      }
      if (want.kind == Kind::standard) {
        EXPECT_EQ(item.standard, want.standard);
      }
      // Only the About item carries the About information.
      EXPECT_EQ(item.about.has_value(),
                want.kind == Kind::standard && want.standard == StandardItem::about);
    }
  }
  EXPECT_EQ(row, kExpected.size()) << "items missing from the menu";
}

// Printing is reachable by its key alone. It sits in unlisted and appears in no submenu.
TEST(MenuBuild, PrintingThePageHasAKeyButNoItem) {
  fake::FakeApp app;
  auto built = menu::build(app);
  ASSERT_TRUE(built.ok()) << built.error();
  ASSERT_EQ(built.value().unlisted.size(), 1u);
  const MenuItem& print = built.value().unlisted[0];
  EXPECT_EQ(print.kind, Kind::standard);
  EXPECT_EQ(print.standard, StandardItem::print);
  EXPECT_EQ(print.accelerator, "CmdOrCtrl+P");
}

TEST(MenuBuild, AboutInformationCarriesTheVersionText) {
  fake::FakeApp app;
  // The version includes pre-release and build parts, and the About text must keep both unchanged.
  app.version = *config::SemVer::parse("1.4.0-rc.2+nightly");
  auto built = menu::build(app);
  ASSERT_TRUE(built.ok());
  // The About item is the first item of the first submenu, as the expected table also lists it.
  const MenuItem& about = built.value().submenus.at(0).items.at(0);
  ASSERT_TRUE(about.about.has_value());

  shell::AboutInfo want;
  want.name = "Tolva";
  want.version = "1.4.0-rc.2+nightly";
  want.copyright = "\xC2\xA9 2026 Tolva";
  want.website = "https://tolva.app";
  want.website_label = "tolva.app";
  want.comments = "Die App f\xC3\xBCr deine Tolva-Installationen.";
  // The whole AboutInfo is compared, so any field left unset or changed fails the test.
  EXPECT_EQ(*about.about, want);
}

}  // namespace

// The menu model as it is rendered for the menu bar: submenus with sections,
// items with their actions, targets and accelerators (the one shown and the
// further keys), pointer gestures, and the items this desktop cannot act on
// left out.
#include "shell/gtk/menu/menubar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using shell::MenuItem;
using shell::StandardItem;

// A custom item's id is what its action target carries; the accelerator is optional.
MenuItem custom(std::string id, std::string label, std::optional<std::string> accel = {}) {
  MenuItem item;
  item.kind = MenuItem::Kind::custom;
  item.id = std::move(id);
  item.label = std::move(label);
  item.accelerator = std::move(accel);
  return item;
}

// A standard item takes its action from its StandardItem kind rather than from an id.
MenuItem standard(StandardItem kind, std::string label) {
  MenuItem item;
  item.kind = MenuItem::Kind::standard;
  item.standard = kind;
  item.label = std::move(label);
  return item;
}

// A default MenuItem serves as a separator, where render_menu starts a new section.
MenuItem separator() { return MenuItem{}; }

// more_accelerators holds further keys or pointer gestures bound to the item's action besides its
// own accelerator.
MenuItem with_keys(MenuItem item, std::vector<std::string> keys) {
  item.more_accelerators = std::move(keys);
  return item;
}

// Reads a string attribute with format "s". A missing attribute gives "", so a test cannot tell
// missing from empty.
std::string attribute(GMenuModel* model, int index, const char* name) {
  char* value = nullptr;
  if (!g_menu_model_get_item_attribute(model, index, name, "s", &value)) return "";
  std::string result(value);
  g_free(value);
  return result;
}

// g_variant_get_string needs a string-typed target. A missing target gives "".
std::string target(GMenuModel* model, int index) {
  GVariant* value = g_menu_model_get_item_attribute_value(model, index, "target", nullptr);
  if (!value) return "";
  std::string result(g_variant_get_string(value, nullptr));
  g_variant_unref(value);
  return result;
}

GMenuModel* link(GMenuModel* model, int index, const char* name) {
  // The model keeps its own reference to the linked model.
  GMenuModel* linked = g_menu_model_get_item_link(model, index, name);
  // Dropping the returned reference at once lets callers chain link() without leaking. The pointer
  // then stays valid only while the parent model holds it.
  g_object_unref(linked);
  return linked;
}

TEST(MenuBar, RendersSubmenusSectionsActionsAndAccelerators) {
  shell::Menu menu;
  shell::AboutInfo about;
  about.name = "Tolva";
  MenuItem about_item = standard(StandardItem::about, "Über Tolva");
  about_item.about = about;
  menu.submenus.push_back(
      {"Tolva",
       {about_item, custom("update", "Nach Updates suchen …"), separator(),
        standard(StandardItem::services, "Dienste"), separator(),
        standard(StandardItem::hide_others, "Andere"), standard(StandardItem::show_all, "Alle"),
        separator(), standard(StandardItem::quit, "Tolva beenden")}});
  menu.submenus.push_back(
      {"Ansicht", {custom("zoom-in", "Vergrößern", "CmdOrCtrl+="), custom("a_b", "mit_Strich")}});

  // The result holds the GMenuModel, the labels per submenu, pairs of action and accelerators, the
  // pointer bindings and the about info.
  auto rendered = shell::gtk::render_menu(menu);
  ASSERT_TRUE(rendered.ok()) << rendered.error();
  GMenuModel* bar = G_MENU_MODEL(rendered.value().model.get());
  // The bar has one top-level item per submenu.
  ASSERT_EQ(g_menu_model_get_n_items(bar), 2);
  EXPECT_EQ(attribute(bar, 0, "label"), "Tolva");

  // Services, Hide Others and Show All leave nothing behind, not even an
  // empty section between their separators: two sections remain.
  GMenuModel* first = link(bar, 0, G_MENU_LINK_SUBMENU);
  // Nine items and three separators come down to two sections: about with update, and quit.
  ASSERT_EQ(g_menu_model_get_n_items(first), 2);
  GMenuModel* top = link(first, 0, G_MENU_LINK_SECTION);
  ASSERT_EQ(g_menu_model_get_n_items(top), 2);
  EXPECT_EQ(attribute(top, 0, "action"), "app.about");
  // Custom items share the action app.menu-item and differ only by their target, which carries the
  // id.
  EXPECT_EQ(attribute(top, 1, "action"), "app.menu-item");
  EXPECT_EQ(target(top, 1), "update");
  EXPECT_EQ(attribute(link(first, 1, G_MENU_LINK_SECTION), 0, "action"), "app.quit");

  GMenuModel* view = link(link(bar, 1, G_MENU_LINK_SUBMENU), 0, G_MENU_LINK_SECTION);
  // The accel attribute holds the translated GTK form, not the menu's notation.
  EXPECT_EQ(attribute(view, 0, "accel"), "<Control>equal");
  EXPECT_EQ(target(view, 0), "zoom-in");
  // A literal "_" is doubled so GTK does not read it as a mnemonic; the id
  // travels unchanged.
  EXPECT_EQ(attribute(view, 1, "label"), "mit__Strich");
  EXPECT_EQ(target(view, 1), "a_b");

  // submenus lists the labels of rendered items only, so the dropped standard items are missing
  // here as well.
  const auto& labels = rendered.value().submenus;
  EXPECT_EQ(labels[0].items,
            (std::vector<std::string>{"Über Tolva", "Nach Updates suchen …", "Tolva beenden"}));
  // Only items with an accelerator get an entry, here just zoom-in.
  ASSERT_EQ(rendered.value().accelerators.size(), 1u);
  EXPECT_EQ(rendered.value().accelerators[0].second, std::vector<std::string>{"<Control>equal"});
  // The about item's info is carried over to the rendered menu unchanged.
  EXPECT_EQ(rendered.value().about, about);
}

// Finds the accelerators bound to an action; an action that is not listed gives an empty list.
std::vector<std::string> accelerators_of(const shell::gtk::RenderedMenu& menu,
                                         const std::string& action) {
  for (const auto& [name, accelerators] : menu.accelerators)
    if (name == action) return accelerators;
  return {};
}

TEST(MenuBar, ShowsTheControlFormAndBindsEveryKey) {
  shell::Menu menu;
  menu.submenus.push_back(
      {"Ansicht",
       {with_keys(custom("reload", "Neu laden", "Cmd+R"), {"CmdOrCtrl+R", "F5"}),
        with_keys(custom("back", "Zurück", "Cmd+["), {"Alt+Left", "MouseBack"}),
        with_keys(custom("zoom-in", "Vergrößern", "CmdOrCtrl+="),
                  {"CmdOrCtrl+Plus", "CmdOrCtrl+WheelUp"}),
        with_keys(standard(StandardItem::fullscreen, "Vollbild"), {"F11"}),
        with_keys(standard(StandardItem::quit, "Tolva beenden"), {"CmdOrCtrl+Q"})}});
  MenuItem print = standard(StandardItem::print, "Drucken");
  print.accelerator = "CmdOrCtrl+P";
  menu.unlisted.push_back(print);

  auto rendered = shell::gtk::render_menu(menu);
  ASSERT_TRUE(rendered.ok()) << rendered.error();
  const auto& result = rendered.value();
  GMenuModel* view =
      link(link(G_MENU_MODEL(result.model.get()), 0, G_MENU_LINK_SUBMENU), 0, G_MENU_LINK_SECTION);
  // Custom items bind the detailed action app.menu-item::id, while standard items keep actions of
  // their own.
  const struct {
    const char* shown;
    const char* action;
    std::vector<std::string> accelerators;
  } rows[] = {
      // The Control form goes first; the key of the menu's design stays.
      {"<Control>r", "app.menu-item::reload", {"<Control>r", "<Super>r", "F5"}},
      // No Control form: the item's own accelerator is shown.
      {"<Super>bracketleft", "app.menu-item::back", {"<Super>bracketleft", "<Alt>Left"}},
      {"<Control>equal", "app.menu-item::zoom-in", {"<Control>equal", "<Control>plus"}},
      // No accelerator of its own: its first key.
      {"F11", "app.fullscreen", {"F11"}},
      {"<Control>q", "app.quit", {"<Control>q"}},
  };
  ASSERT_EQ(g_menu_model_get_n_items(view), 5);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(rows[i].action);
    EXPECT_EQ(attribute(view, i, "accel"), rows[i].shown);
    // Gestures among the extra keys (MouseBack, CmdOrCtrl+WheelUp) never appear in the key lists;
    // they go to pointer_bindings.
    EXPECT_EQ(accelerators_of(result, rows[i].action), rows[i].accelerators);
  }

  // The unlisted item has its key but no place in the menu bar.
  EXPECT_EQ(accelerators_of(result, "app.print"), std::vector<std::string>{"<Control>p"});
  // The unlisted print item adds no label, so only the five listed items appear.
  EXPECT_EQ(result.submenus.at(0).items.size(), 5u);

  // The gestures go to the actions of their items.
  using Kind = shell::gtk::PointerGesture::Kind;
  // Bindings follow item order: back's gesture comes before zoom-in's.
  ASSERT_EQ(result.pointer_bindings.size(), 2u);
  EXPECT_EQ(result.pointer_bindings[0].gesture, (shell::gtk::PointerGesture{Kind::back_button, 0}));
  EXPECT_EQ(result.pointer_bindings[0].action, "app.menu-item::back");
  EXPECT_EQ(result.pointer_bindings[1].gesture,
            (shell::gtk::PointerGesture{Kind::wheel_up, shell::gtk::CONTROL}));
  EXPECT_EQ(result.pointer_bindings[1].action, "app.menu-item::zoom-in");
}

TEST(MenuBar, FindHasAnItemOfItsOwn) {
  MenuItem find = standard(StandardItem::find, "Suchen …");
  find.accelerator = "CmdOrCtrl+F";
  // The menu is built as its submenus and its unlisted items: one submenu holding find, and no
  // unlisted items.
  shell::Menu menu{{{"Bearbeiten", {find}}}, {}};
  auto rendered = shell::gtk::render_menu(menu);
  ASSERT_TRUE(rendered.ok()) << rendered.error();
  GMenuModel* section =
      link(link(G_MENU_MODEL(rendered.value().model.get()), 0, G_MENU_LINK_SUBMENU), 0,
           G_MENU_LINK_SECTION);
  // Find is bound to app.find, not to app.menu-item with a target.
  EXPECT_EQ(attribute(section, 0, "action"), "app.find");
  EXPECT_EQ(attribute(section, 0, "accel"), "<Control>f");
}

TEST(MenuBar, DisabledItemsUseTheInertAction) {
  MenuItem item = custom("reload", "Neu laden");
  item.enabled = false;
  shell::Menu menu{{{"Ansicht", {item}}}, {}};
  auto rendered = shell::gtk::render_menu(menu);
  ASSERT_TRUE(rendered.ok());
  GMenuModel* section =
      link(link(G_MENU_MODEL(rendered.value().model.get()), 0, G_MENU_LINK_SUBMENU), 0,
           G_MENU_LINK_SECTION);
  // A disabled item keeps its place but points at app.inert instead of app.menu-item.
  EXPECT_EQ(attribute(section, 0, "action"), "app.inert");
}

TEST(MenuBar, AnAcceleratorThatCannotBeTranslatedFailsTheRendering) {
  // A key that cannot be translated fails the whole rendering, whether it is the item's
  // accelerator or a gesture among its extra keys. The error quotes the unknown modifier.
  for (const auto& item : {custom("reload", "Neu laden", "Hyper+R"),
                           with_keys(custom("back", "Zurück"), {"Hyper+MouseBack"})}) {
    shell::Menu menu{{{"Ansicht", {item}}}, {}};
    auto rendered = shell::gtk::render_menu(menu);
    ASSERT_FALSE(rendered.ok());
    EXPECT_NE(rendered.error().find("Hyper+"), std::string::npos) << rendered.error();
  }
}

}  // namespace

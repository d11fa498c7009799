// The menu model as it is rendered for the menu bar: submenus with sections,
// items with their actions, targets and accelerators, and the items this
// desktop cannot act on left out.
#include "shell/gtk/menu/menubar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using shell::MenuItem;
using shell::StandardItem;

MenuItem custom(std::string id, std::string label, std::optional<std::string> accel = {}) {
  MenuItem item;
  item.kind = MenuItem::Kind::custom;
  item.id = std::move(id);
  item.label = std::move(label);
  item.accelerator = std::move(accel);
  return item;
}

MenuItem standard(StandardItem kind, std::string label) {
  MenuItem item;
  item.kind = MenuItem::Kind::standard;
  item.standard = kind;
  item.label = std::move(label);
  return item;
}

MenuItem separator() { return MenuItem{}; }

std::string attribute(GMenuModel* model, int index, const char* name) {
  char* value = nullptr;
  if (!g_menu_model_get_item_attribute(model, index, name, "s", &value)) return "";
  std::string result(value);
  g_free(value);
  return result;
}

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

  auto rendered = shell::gtk::render_menu(menu);
  ASSERT_TRUE(rendered.ok()) << rendered.error();
  GMenuModel* bar = G_MENU_MODEL(rendered.value().model.get());
  ASSERT_EQ(g_menu_model_get_n_items(bar), 2);
  EXPECT_EQ(attribute(bar, 0, "label"), "Tolva");

  // Services, Hide Others and Show All leave nothing behind, not even an
  // empty section between their separators: two sections remain.
  GMenuModel* first = link(bar, 0, G_MENU_LINK_SUBMENU);
  ASSERT_EQ(g_menu_model_get_n_items(first), 2);
  GMenuModel* top = link(first, 0, G_MENU_LINK_SECTION);
  ASSERT_EQ(g_menu_model_get_n_items(top), 2);
  EXPECT_EQ(attribute(top, 0, "action"), "app.about");
  EXPECT_EQ(attribute(top, 1, "action"), "app.menu-item");
  EXPECT_EQ(target(top, 1), "update");
  EXPECT_EQ(attribute(link(first, 1, G_MENU_LINK_SECTION), 0, "action"), "app.quit");

  GMenuModel* view = link(link(bar, 1, G_MENU_LINK_SUBMENU), 0, G_MENU_LINK_SECTION);
  EXPECT_EQ(attribute(view, 0, "accel"), "<Control>equal");
  EXPECT_EQ(target(view, 0), "zoom-in");
  // A literal "_" is doubled so GTK does not read it as a mnemonic; the id
  // travels unchanged.
  EXPECT_EQ(attribute(view, 1, "label"), "mit__Strich");
  EXPECT_EQ(target(view, 1), "a_b");

  const auto& labels = rendered.value().submenus;
  EXPECT_EQ(labels[0].items,
            (std::vector<std::string>{"Über Tolva", "Nach Updates suchen …", "Tolva beenden"}));
  ASSERT_EQ(rendered.value().accelerators.size(), 1u);
  EXPECT_EQ(rendered.value().accelerators[0].second, std::vector<std::string>{"<Control>equal"});
  EXPECT_EQ(rendered.value().about, about);
}

TEST(MenuBar, DisabledItemsUseTheInertAction) {
  MenuItem item = custom("reload", "Neu laden");
  item.enabled = false;
  shell::Menu menu{{{"Ansicht", {item}}}};
  auto rendered = shell::gtk::render_menu(menu);
  ASSERT_TRUE(rendered.ok());
  GMenuModel* section =
      link(link(G_MENU_MODEL(rendered.value().model.get()), 0, G_MENU_LINK_SUBMENU), 0,
           G_MENU_LINK_SECTION);
  EXPECT_EQ(attribute(section, 0, "action"), "app.inert");
}

TEST(MenuBar, AnAcceleratorThatCannotBeTranslatedFailsTheRendering) {
  shell::Menu menu{{{"Ansicht", {custom("reload", "Neu laden", "Hyper+R")}}}};
  auto rendered = shell::gtk::render_menu(menu);
  ASSERT_FALSE(rendered.ok());
  EXPECT_NE(rendered.error().find("Hyper+R"), std::string::npos);
}

}  // namespace

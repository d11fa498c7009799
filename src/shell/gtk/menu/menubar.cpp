// Rendering the menu model into a GMenu. Separators start a new section,
// which GTK draws as a separator line. An item's keys become the
// accelerators of its action; the one the menu shows is the first that
// holds Control, which is what a person on this desktop expects to see.
#include "shell/gtk/menu/menubar.h"

#include <algorithm>

#include "shell/gtk/menu/accelerators.h"

namespace shell::gtk {
namespace {

// The action of a standard item, or nothing where the desktop lacks one.
std::optional<const char*> standard_action(StandardItem item) {
  switch (item) {
    case StandardItem::about:
      return "app.about";
    case StandardItem::hide:
      return "app.hide";
    case StandardItem::quit:
      return "app.quit";
    case StandardItem::close_window:
      return "app.close-window";
    case StandardItem::undo:
      return "app.undo";
    case StandardItem::redo:
      return "app.redo";
    case StandardItem::cut:
      return "app.cut";
    case StandardItem::copy:
      return "app.copy";
    case StandardItem::paste:
      return "app.paste";
    case StandardItem::select_all:
      return "app.select-all";
    case StandardItem::fullscreen:
      return "app.fullscreen";
    case StandardItem::minimize:
      return "app.minimize";
    case StandardItem::maximize:
      return "app.maximize";
    case StandardItem::find:
      return "app.find";
    case StandardItem::print:
      return "app.print";
    case StandardItem::services:
    case StandardItem::hide_others:
    case StandardItem::show_all:
      break;
  }
  return std::nullopt;
}

// GTK menus read "_" as a mnemonic mark; a literal one is written twice.
std::string menu_label(const std::string& label) {
  std::string escaped;
  for (char c : label) {
    escaped += c;
    if (c == '_') escaped += '_';
  }
  return escaped;
}

// The detailed action name of an item: the custom items' action with the id
// as its target, or the standard item's own action.
std::optional<std::string> item_action(const MenuItem& item) {
  if (item.kind == MenuItem::Kind::custom) {
    if (!item.enabled) return std::string("app.inert");
    GVariant* target = g_variant_ref_sink(g_variant_new_string(item.id.c_str()));
    GCharPtr name(g_action_print_detailed_name("app.menu-item", target));
    g_variant_unref(target);
    return std::string(name.get());
  }
  auto action = standard_action(item.standard);
  if (!action) return std::nullopt;
  return std::string(item.enabled ? *action : "app.inert");
}

// The item's keys as GTK accelerators, the one to show first, and its
// pointer gestures as bindings of the action.
common::Result<std::vector<std::string>> item_keys(const MenuItem& item, const std::string& action,
                                                   RenderedMenu& rendered) {
  std::vector<std::string> keys;
  if (item.accelerator) keys.push_back(*item.accelerator);
  keys.insert(keys.end(), item.more_accelerators.begin(), item.more_accelerators.end());

  std::vector<std::string> accelerators;
  for (const auto& key : keys) {
    if (auto gesture = pointer_gesture(key)) {
      if (!*gesture) return common::Error{gesture->error()};
      rendered.pointer_bindings.push_back({gesture->value(), action});
      continue;
    }
    auto accelerator = gtk_accelerator(key);
    if (!accelerator) return common::Error{accelerator.error()};
    accelerators.push_back(accelerator.value());
  }
  auto shown = std::find_if(accelerators.begin(), accelerators.end(), [](const std::string& name) {
    return name.find("<Control>") != std::string::npos;
  });
  if (shown != accelerators.end()) std::rotate(accelerators.begin(), shown, shown + 1);
  return accelerators;
}

}  // namespace

common::Result<RenderedMenu> render_menu(const Menu& menu) {
  RenderedMenu rendered;
  rendered.model = GObjectPtr<GMenu>::adopt(g_menu_new());
  // Adds the item's keys and gestures; answers the accelerator to show.
  const auto bind = [&rendered](const MenuItem& item,
                                const std::string& action) -> common::Result<std::string> {
    auto keys = item_keys(item, action, rendered);
    if (!keys) return common::Error{keys.error()};
    if (keys.value().empty()) return std::string();
    rendered.accelerators.push_back({action, keys.value()});
    return keys.value().front();
  };

  for (const auto& submenu : menu.submenus) {
    auto body = GObjectPtr<GMenu>::adopt(g_menu_new());
    auto section = GObjectPtr<GMenu>::adopt(g_menu_new());
    RenderedMenu::Submenu labels{submenu.label, {}};
    const auto close_section = [&] {
      if (g_menu_model_get_n_items(G_MENU_MODEL(section.get())) > 0)
        g_menu_append_section(body.get(), nullptr, G_MENU_MODEL(section.get()));
      section = GObjectPtr<GMenu>::adopt(g_menu_new());
    };

    for (const auto& item : submenu.items) {
      if (item.kind == MenuItem::Kind::separator) {
        close_section();
        continue;
      }
      auto action = item_action(item);
      if (!action) continue;
      auto entry = GObjectPtr<GMenuItem>::adopt(
          g_menu_item_new(menu_label(item.label).c_str(), action->c_str()));
      auto shown = bind(item, *action);
      if (!shown) return common::Error{shown.error()};
      if (!shown.value().empty())
        g_menu_item_set_attribute(entry.get(), "accel", "s", shown.value().c_str());
      if (item.kind == MenuItem::Kind::standard && item.standard == StandardItem::about)
        rendered.about = item.about.value_or(AboutInfo{});
      g_menu_append_item(section.get(), entry.get());
      labels.items.push_back(item.label);
    }
    close_section();
    g_menu_append_submenu(rendered.model.get(), menu_label(submenu.label).c_str(),
                          G_MENU_MODEL(body.get()));
    rendered.submenus.push_back(std::move(labels));
  }

  for (const auto& item : menu.unlisted) {
    auto action = item_action(item);
    if (!action) continue;
    auto shown = bind(item, *action);
    if (!shown) return common::Error{shown.error()};
  }
  return rendered;
}

}  // namespace shell::gtk

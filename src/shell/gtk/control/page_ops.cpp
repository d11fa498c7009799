// Control operations on what WebKit offers the pages: the spell checker's
// languages and the context menus the views showed.
#include "shell/gtk/control/page_ops.h"

#include <webkit/webkit.h>

#include "shell/gtk/application/app_core.h"
#include "shell/gtk/control/replies.h"

namespace shell::gtk::control {
namespace {

// Key under which the view holds the action list of its last menu; setting it again runs the
// destroy function of the previous list, so a view holds only its newest list.
constexpr const char* LAST_MENU = "tolva-test-last-context-menu";

Json spelling(AppCore& app) {
  WebKitWebContext* context = app.web_data().context.get();
  Json languages = Json::array();
  // WebKit may give no list at all; otherwise the list ends at a null entry, so either way an
  // empty result stays an empty array.
  if (const char* const* loaded = webkit_web_context_get_spell_checking_languages(context))
    for (; *loaded; ++loaded) languages.push_back(*loaded);
  return Json{
      {"enabled", static_cast<bool>(webkit_web_context_get_spell_checking_enabled(context))},
      {"languages", languages}};
}

std::string action_name(WebKitContextMenuAction action) {
  // Taking a reference on the class makes the enum's values available for lookup; the nick is
  // copied into the string before the class is released.
  GEnumClass* actions = G_ENUM_CLASS(g_type_class_ref(WEBKIT_TYPE_CONTEXT_MENU_ACTION));
  const GEnumValue* value = g_enum_get_value(actions, action);
  // A value the enum does not register, say 9999, is reported as the text "9999".
  std::string name = value ? value->value_nick : std::to_string(action);
  g_type_class_unref(actions);
  return name;
}

// Keeps the menu's stock actions on the view and lets WebKit show it.
gboolean on_context_menu(WebKitWebView* view, WebKitContextMenu* menu, WebKitHitTestResult*,
                         gpointer) {
  auto* actions = new Json(Json::array());
  for (GList* item = webkit_context_menu_get_items(menu); item; item = item->next) {
    auto* entry = WEBKIT_CONTEXT_MENU_ITEM(item->data);
    if (!webkit_context_menu_item_is_separator(entry))
      actions->push_back(action_name(webkit_context_menu_item_get_stock_action(entry)));
  }
  g_object_set_data_full(G_OBJECT(view), LAST_MENU, actions,
                         [](gpointer data) { delete static_cast<Json*>(data); });
  // FALSE lets WebKit go on and show the menu; the handler only records it.
  return FALSE;
}

Json context_menu(AppCore& app, const Json& request) {
  auto window = requested_window(app, request);
  if (!window) return failure("no such window");
  GObject* view = G_OBJECT(window->view());
  // The marker connects the handler once per view, however many requests arrive.
  if (!g_object_get_data(view, "tolva-test-watched")) {
    g_object_set_data(view, "tolva-test-watched", view);
    g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
  }
  auto* actions = static_cast<Json*>(g_object_get_data(view, LAST_MENU));
  // The list is copied before the next line drops it, so the answer outlives it.
  Json answer = actions ? *actions : Json(nullptr);
  g_object_set_data(view, LAST_MENU, nullptr);  // frees the actions
  return success(std::move(answer));
}

}  // namespace

// Only the context-menu operation reads the request; false leaves the operation to another
// handler.
bool run_page_op(AppCore& app, const std::string& op, const Json& request,
                 const std::function<void(Json)>& reply) {
  if (op == "spelling") {
    reply(success(spelling(app)));
    return true;
  }
  if (op == "context-menu") {
    reply(context_menu(app, request));
    return true;
  }
  return false;
}

}  // namespace shell::gtk::control

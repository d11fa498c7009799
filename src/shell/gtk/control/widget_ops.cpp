// Control operations that look at the widgets on screen: the toplevel
// windows that are not the app's webview windows (message and About
// dialogs), pressing one of their buttons, and where a visible text is
// drawn, so that a test can click it as a person would.
#include "shell/gtk/control/widget_ops.h"

#include <gdk/x11/gdkx.h>
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <string>
#include <vector>

#include "shell/gtk/application/app_core.h"
#include "shell/gtk/control/replies.h"
#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/window/window.h"

namespace shell::gtk::control {
namespace {

// The visible toplevels that are not webview windows of the app, in GTK's
// order. The list is built anew for each request, so an index is only
// meaningful while no dialog comes or goes.
std::vector<GtkWindow*> dialogs(AppCore& app) {
  std::vector<GtkWindow*> found;
  GListModel* toplevels = gtk_window_get_toplevels();
  const guint count = g_list_model_get_n_items(toplevels);
  for (guint i = 0; i < count; ++i) {
    auto window = GObjectPtr<GtkWindow>::adopt(GTK_WINDOW(g_list_model_get_item(toplevels, i)));
    if (!gtk_widget_get_visible(GTK_WIDGET(window.get())) || app.window_of(window.get())) continue;
    found.push_back(window.get());  // the toplevel list keeps it alive
  }
  return found;
}

template <class Visit>
void walk(GtkWidget* widget, const Visit& visit) {
  if (!visit(widget)) return;
  for (GtkWidget* child = gtk_widget_get_first_child(widget); child;
       child = gtk_widget_get_next_sibling(child))
    walk(child, visit);
}

std::string button_label(GtkWidget* button) {
  if (const char* label = gtk_button_get_label(GTK_BUTTON(button))) return label;
  std::string text;
  walk(button, [&](GtkWidget* widget) {
    if (GTK_IS_LABEL(widget) && text.empty()) text = gtk_label_get_text(GTK_LABEL(widget));
    return true;
  });
  return text;
}

// A message dialog's kind, read as a property so that no deprecated
// message-dialog call is needed.
Json message_kind(GtkWindow* window) {
  if (!g_object_class_find_property(G_OBJECT_GET_CLASS(window), "message-type")) return nullptr;
  GtkMessageType type = GTK_MESSAGE_OTHER;
  g_object_get(window, "message-type", &type, nullptr);
  switch (type) {
    case GTK_MESSAGE_INFO:
      return "info";
    case GTK_MESSAGE_WARNING:
      return "warning";
    case GTK_MESSAGE_QUESTION:
      return "question";
    case GTK_MESSAGE_ERROR:
      return "error";
    default:
      return "other";
  }
}

Json describe(AppCore& app, GtkWindow* window) {
  Json texts = Json::array();
  Json buttons = Json::array();
  walk(GTK_WIDGET(window), [&](GtkWidget* widget) {
    if (!gtk_widget_get_visible(widget)) return false;
    if (GTK_IS_BUTTON(widget)) {
      buttons.push_back(button_label(widget));
      return false;
    }
    if (GTK_IS_LABEL(widget) && *gtk_label_get_text(GTK_LABEL(widget)))
      texts.push_back(gtk_label_get_text(GTK_LABEL(widget)));
    return true;
  });
  const char* title = gtk_window_get_title(window);
  GtkWindow* parent = gtk_window_get_transient_for(window);
  // The label of the app window the dialog is attached to; "?" for another
  // parent, null for none.
  Json parent_label = nullptr;
  if (parent) {
    auto handle = app.window_of(parent);
    parent_label = handle ? handle->label() : std::string("?");
  }
  return Json{{"title", title ? title : ""},
              {"type", G_OBJECT_TYPE_NAME(window)},
              {"kind", message_kind(window)},
              {"texts", texts},
              {"buttons", buttons},
              {"parent", parent_label},
              {"modal", static_cast<bool>(gtk_window_get_modal(window))}};
}

Json press(AppCore& app, const Json& request) {
  const auto index = request.value("index", std::size_t{0});
  const auto label = request.value("button", std::string());
  const auto open = dialogs(app);
  if (index >= open.size()) return failure("no such dialog");
  GtkWidget* target = nullptr;
  walk(GTK_WIDGET(open[index]), [&](GtkWidget* widget) {
    if (target || !gtk_widget_get_visible(widget)) return false;
    if (!GTK_IS_BUTTON(widget)) return true;
    if (button_label(widget) == label) target = widget;
    return false;
  });
  if (!target) return failure("no button \"" + label + "\"");
  // A click, as the button itself reports it: a dialog's action button
  // answers the dialog with its response.
  g_signal_emit_by_name(target, "clicked");
  return success(nullptr);
}

// Where each mapped label with the text is drawn: the X window that shows
// it and the label's box in that window's coordinates.
Json locate(const Json& request) {
  const auto text = request.value("text", std::string());
  Json places = Json::array();
  GListModel* toplevels = gtk_window_get_toplevels();
  const guint count = g_list_model_get_n_items(toplevels);
  for (guint i = 0; i < count; ++i) {
    auto window = GObjectPtr<GtkWidget>::adopt(GTK_WIDGET(g_list_model_get_item(toplevels, i)));
    walk(window.get(), [&](GtkWidget* widget) {
      if (!gtk_widget_get_mapped(widget)) return false;
      if (!GTK_IS_LABEL(widget) || text != gtk_label_get_text(GTK_LABEL(widget))) return true;
      GtkNative* native = gtk_widget_get_native(widget);
      GdkSurface* surface = native ? gtk_native_get_surface(native) : nullptr;
      graphene_rect_t box;
      if (!surface || !GDK_IS_X11_SURFACE(surface) ||
          !gtk_widget_compute_bounds(widget, GTK_WIDGET(native), &box))
        return true;
      double shift_x = 0, shift_y = 0;
      gtk_native_get_surface_transform(native, &shift_x, &shift_y);
      places.push_back(Json{{"xid", gdk_x11_surface_get_xid(surface)},
                            {"x", box.origin.x + shift_x},
                            {"y", box.origin.y + shift_y},
                            {"width", box.size.width},
                            {"height", box.size.height}});
      return true;
    });
  }
  return places;
}

}  // namespace

// What the window's error page shows: its texts by their part, its buttons
// in order, the one with the keyboard focus, and whether it is dark.
Json error_page(GtkWindowHandle& window) {
  GtkWidget* root = window.error_page();
  if (!root || !gtk_widget_get_visible(root)) return Json{{"shown", false}};
  Json page{{"shown", true},
            {"dark", static_cast<bool>(gtk_widget_has_css_class(root, "dark"))},
            {"paragraphs", Json::array()},
            {"details", Json::array()},
            {"buttons", Json::array()},
            {"focused", nullptr}};
  // The address the view stands at beneath the page.
  const char* address = webkit_web_view_get_uri(window.view());
  page["address"] = address ? address : "";
  GtkWidget* focus = gtk_window_get_focus(window.gtk_window());
  walk(root, [&](GtkWidget* widget) {
    if (GTK_IS_BUTTON(widget)) {
      const std::string label = button_label(widget);
      page["buttons"].push_back(label);
      if (widget == focus) page["focused"] = label;
      return false;
    }
    if (!GTK_IS_LABEL(widget)) return true;
    const std::string text = gtk_label_get_text(GTK_LABEL(widget));
    if (gtk_widget_has_css_class(widget, "title")) page["title"] = text;
    if (gtk_widget_has_css_class(widget, "place")) page["place"] = text;
    if (gtk_widget_has_css_class(widget, "paragraph")) page["paragraphs"].push_back(text);
    if (gtk_widget_has_css_class(widget, "detail-label") ||
        gtk_widget_has_css_class(widget, "detail-value"))
      page["details"].push_back(text);
    return true;
  });
  return page;
}

bool run_widget_op(AppCore& app, const std::string& op, const Json& request,
                   const std::function<void(Json)>& reply) {
  if (op == "dialogs") {
    Json list = Json::array();
    for (GtkWindow* window : dialogs(app)) list.push_back(describe(app, window));
    reply(success(list));
    return true;
  }
  if (op == "dialog-button") {
    reply(press(app, request));
    return true;
  }
  if (op == "locate") {
    reply(success(locate(request)));
    return true;
  }
  return false;
}

}  // namespace shell::gtk::control

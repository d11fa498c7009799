// Building, filling and taking away the error page's widgets.
#include "shell/gtk/window/error_page.h"

#include <string>

#include "shell/gtk/hook_call.h"
#include "shell/gtk/window/column_layout.h"
#include "shell/gtk/window/view_reveal.h"
#include "shell/gtk/window/window.h"

namespace shell::gtk {
namespace {

constexpr const char* ACTION_KEY = "tolva-error-action";
// The column of the start page: at most this wide, with at least this much
// room at either side.
constexpr int COLUMN_WIDTH = 488;
constexpr int SIDE = 16;

// The start page's palette (app.css), light and dark.
constexpr const char* STYLE = R"css(
.tolva-error-page { background-color: #f6f8fb; color: #1d273b; font-size: 15px; }
.tolva-error-page.dark { background-color: #151f2c; color: #f1f5f9; }
.tolva-error-page .title { font-size: 24px; font-weight: bold; }
.tolva-error-page .place, .tolva-error-page .detail-label { color: #667382; }
.tolva-error-page.dark .place, .tolva-error-page.dark .detail-label { color: #9aa0ac; }
.tolva-error-page .detail-label { font-size: 13px; }
.tolva-error-page .details {
  background-color: #fff; border: 1px solid #dce1e7; border-radius: 6px; padding: 12px 16px;
}
.tolva-error-page.dark .details { background-color: #1d2837; border-color: #2c3a4d; }
.tolva-error-page button {
  min-height: 40px; padding: 0 16px; border: 1px solid #dce1e7; border-radius: 4px;
  background: #fff; color: #1d273b; font-weight: 500; box-shadow: none; text-shadow: none;
}
.tolva-error-page.dark button { background: #1d2837; border-color: #2c3a4d; color: #f1f5f9; }
.tolva-error-page button.primary,
.tolva-error-page.dark button.primary { background: #206bc4; border-color: #206bc4; color: #fff; }
)css";

// Shown beneath the widgets as the content of the failed address: nothing
// but the page's background, so that no other colour shows while the
// widgets are laid out. Without a base address of its own the document is
// about:blank, so it runs in no origin of the failed site.
constexpr const char* PLACEHOLDER =
    "<!doctype html><meta charset=\"utf-8\"><meta name=\"color-scheme\" content=\"light dark\">"
    "<style>html{background:#f6f8fb}@media (prefers-color-scheme: dark)"
    "{html{background:#151f2c}}</style>";

void install_style() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, STYLE, -1);
  gtk_style_context_add_provider_for_display(gdk_display_get_default(),
                                             GTK_STYLE_PROVIDER(provider),
                                             GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(provider);  // the display keeps it
}

// Dark as WebKit makes the pages dark: GTK's dark preference (the desktop's
// colour scheme, see desktop/color_scheme.h), a dark theme by name, or a
// dark variant asked for in GTK_THEME.
bool pages_are_dark() {
  gboolean prefer_dark = FALSE;
  char* theme = nullptr;
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &prefer_dark,
               "gtk-theme-name", &theme, nullptr);
  bool dark = prefer_dark || (theme && g_str_has_suffix(theme, "-dark"));
  g_free(theme);
  const char* forced = g_getenv("GTK_THEME");
  return dark || (forced && g_str_has_suffix(forced, ":dark"));
}

void follow_dark(GObject*, GParamSpec*, gpointer root) {
  if (pages_are_dark())
    gtk_widget_add_css_class(GTK_WIDGET(root), "dark");
  else
    gtk_widget_remove_css_class(GTK_WIDGET(root), "dark");
}

GtkWidget* text(const std::string& content, const char* css_class, PangoWrapMode wrap) {
  GtkWidget* label = gtk_label_new(content.c_str());
  gtk_label_set_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_wrap_mode(GTK_LABEL(label), wrap);

  gtk_label_set_xalign(GTK_LABEL(label), 0);
  gtk_widget_set_halign(label, GTK_ALIGN_FILL);
  if (css_class) gtk_widget_add_css_class(label, css_class);
  return label;
}

void on_button_clicked(GtkButton* button, gpointer data) {
  auto& window = *static_cast<GtkWindowHandle*>(data);
  if (!window.open() || !window.hooks().error_page) return;
  const auto action = static_cast<ErrorPageAction>(
      GPOINTER_TO_INT(g_object_get_data(G_OBJECT(button), ACTION_KEY)));
  call_hook([&] { window.hooks().error_page(window, action); });
}

// The widgets once per window: a scrolled column over the whole page area.
GtkWidget* build(GtkWindowHandle& window) {
  install_style();
  GtkWidget* root = gtk_scrolled_window_new();
  gtk_widget_set_name(root, "error-page");
  gtk_widget_add_css_class(root, "tolva-error-page");
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(root), GTK_POLICY_NEVER,
                                 GTK_POLICY_AUTOMATIC);
  gtk_widget_set_halign(root, GTK_ALIGN_FILL);
  gtk_widget_set_valign(root, GTK_ALIGN_FILL);
  follow_dark(nullptr, nullptr, root);
  for (const char* setting :
       {"notify::gtk-application-prefer-dark-theme", "notify::gtk-theme-name"})
    g_signal_connect_object(gtk_settings_get_default(), setting, G_CALLBACK(follow_dark), root,
                            G_CONNECT_DEFAULT);
  gtk_overlay_add_overlay(window.page_area(), root);
  return root;
}

// Fills the column anew: the texts, the details and the buttons.
GtkWidget* fill(GtkWindowHandle& window, GtkWidget* root, const ErrorPage& page) {
  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_widget_set_margin_top(column, 48);
  gtk_widget_set_margin_bottom(column, 24);

  gtk_box_append(GTK_BOX(column), text(page.title, "title", PANGO_WRAP_WORD_CHAR));
  gtk_box_append(GTK_BOX(column), text(page.place, "place", PANGO_WRAP_WORD_CHAR));
  for (const auto& paragraph : page.paragraphs)
    gtk_box_append(GTK_BOX(column), text(paragraph, "paragraph", PANGO_WRAP_WORD));

  if (!page.details.empty()) {
    GtkWidget* details = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
    gtk_widget_add_css_class(details, "details");
    for (const auto& [label, value] : page.details) {
      gtk_box_append(GTK_BOX(details), text(label, "detail-label", PANGO_WRAP_WORD));
      GtkWidget* shown = text(value, "detail-value", PANGO_WRAP_WORD_CHAR);
      // The fingerprint is there to be compared, and copied.
      gtk_label_set_selectable(GTK_LABEL(shown), TRUE);
      gtk_box_append(GTK_BOX(details), shown);
    }
    gtk_box_append(GTK_BOX(column), details);
  }

  GtkWidget* buttons = gtk_flow_box_new();
  gtk_widget_add_css_class(buttons, "buttons");
  gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(buttons), GTK_SELECTION_NONE);
  gtk_flow_box_set_column_spacing(GTK_FLOW_BOX(buttons), 8);
  gtk_flow_box_set_row_spacing(GTK_FLOW_BOX(buttons), 8);
  gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(buttons), page.buttons.size());
  gtk_widget_set_margin_top(buttons, 8);
  GtkWidget* first = nullptr;
  for (const auto& [action, label] : page.buttons) {
    GtkWidget* button = gtk_button_new_with_label(label.c_str());
    g_object_set_data(G_OBJECT(button), ACTION_KEY, GINT_TO_POINTER(static_cast<int>(action)));
    g_signal_connect(button, "clicked", G_CALLBACK(on_button_clicked), &window);
    if (!first) {
      first = button;
      gtk_widget_add_css_class(button, "primary");
    }
    gtk_flow_box_append(GTK_FLOW_BOX(buttons), button);
    // The flow box's own cell would take a focus stop of its own.
    gtk_widget_set_focusable(gtk_widget_get_parent(button), FALSE);
  }
  gtk_box_append(GTK_BOX(column), buttons);

  // The column of the start page: centred at its width, or the whole width
  // but the sides where there is less.
  GtkWidget* clamp = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_layout_manager(clamp, column_layout_new(COLUMN_WIDTH, SIDE));
  gtk_box_append(GTK_BOX(clamp), column);
  gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(root), clamp);
  return first;
}

}  // namespace

void show_error_page(GtkWindowHandle& window, const ErrorPage& page) {
  if (!window.open() || !window.page_area()) return;
  WebKitWebView* view = window.view();
  GtkWidget* root = window.error_page();
  if (!root) {
    root = build(window);
    window.set_error_page(root);
  }
  GtkWidget* first = fill(window, root, page);
  // There is nothing to find on the error page, and the page beneath is
  // blank.
  window.close_find_bar();
  gtk_widget_set_visible(root, TRUE);
  show_title(window, page.address, page.title);
  // The page beneath takes neither keys nor the pointer while this shows.
  gtk_widget_set_focusable(GTK_WIDGET(view), FALSE);
  gtk_widget_set_can_target(GTK_WIDGET(view), FALSE);
  reveal_now(view);
  if (first) gtk_widget_grab_focus(first);

  auto& load = window.top_load();
  const std::string address = page.address.href();
  // A dead process stays dead: a page loaded into it could die the same way.
  if (!load.process_gone &&
      without_fragment(webkit_web_view_get_uri(view)) != without_fragment(address.c_str())) {
    load.placeholder_expected = true;
    webkit_web_view_load_alternate_html(view, PLACEHOLDER, address.c_str(), nullptr);
  }
}

void hide_error_page(GtkWindowHandle& window) {
  GtkWidget* root = window.error_page();
  if (!root || !gtk_widget_get_visible(root)) return;
  GtkWidget* view = GTK_WIDGET(window.view());
  GtkWindow* toplevel = window.gtk_window();
  const bool had_focus = toplevel && gtk_window_get_focus(toplevel) &&
                         gtk_widget_is_ancestor(gtk_window_get_focus(toplevel), root);
  gtk_widget_set_visible(root, FALSE);
  gtk_widget_set_focusable(view, TRUE);
  gtk_widget_set_can_target(view, TRUE);
  if (had_focus) gtk_widget_grab_focus(view);
  show_page_title(window);
}

bool error_page_shown(const GtkWindowHandle& window) {
  GtkWidget* root = window.error_page();
  return root && gtk_widget_get_visible(root);
}

}  // namespace shell::gtk

// The About dialog. Its logo is the start page's drawing (512 pixels on a
// transparent ground), decoded when the dialog opens: the window icon has 32
// pixels, which the dialog would blow up, and the icons of the icon set stand
// on opaque white. On a dark theme the logo's dark grey face would sink into
// the dialog's background, so there it gets a light rim.
#include "shell/gtk/actions/about_dialog.h"

#include <gtk/gtk.h>

#include <string_view>

#include "shell/gtk/application/app_core.h"
#include "shell/gtk/menu/menubar.h"

namespace shell::gtk {
namespace {

constexpr std::string_view LOGO = "/logo.png";

GObjectPtr<GdkTexture> logo(const config::Config& config) {
  if (!config.assets) return {};
  auto png = config.assets->get(LOGO);
  if (!png) return {};
  GBytesPtr bytes(g_bytes_new(png->data(), png->size()));
  return GObjectPtr<GdkTexture>::adopt(gdk_texture_new_from_bytes(bytes.get(), nullptr));
}

// A light rim drawn as the icon's shadow: four sharp copies a pixel off each
// side, in the theme's own text colour.
constexpr const char* LIGHT_RIM_CSS =
    "window.aboutdialog.light-rim image {"
    "  -gtk-icon-shadow: 1px 0 alpha(@theme_fg_color, 0.9), -1px 0 alpha(@theme_fg_color, 0.9),"
    "    0 1px alpha(@theme_fg_color, 0.9), 0 -1px alpha(@theme_fg_color, 0.9);"
    "}";

// A theme is dark when its text is light. Asking the colours, not the
// preference, also covers a dark theme chosen by name (GTK_THEME=Adwaita:dark).
bool dark_theme(GtkWidget* widget) {
  GdkRGBA text;
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_style_context_get_color(gtk_widget_get_style_context(widget), &text);
  G_GNUC_END_IGNORE_DEPRECATIONS
  return 0.2126 * text.red + 0.7152 * text.green + 0.0722 * text.blue > 0.5;
}

// The rule is given to the app's one display the first time a rim is needed.
void add_light_rim(GtkWidget* dialog) {
  static const bool ruled = [display = gtk_widget_get_display(dialog)] {
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, LIGHT_RIM_CSS, -1);
    gtk_style_context_add_provider_for_display(display, GTK_STYLE_PROVIDER(css),
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);
    return true;
  }();
  (void)ruled;
  gtk_widget_add_css_class(dialog, "light-rim");
}

// GTK gives a window's first focusable widget the focus when it shows it, and
// in the About dialog that is the program's name, a selectable label, which
// selects its whole text when it takes the focus. Nothing in the dialog asks
// for input, so it starts without focus and nothing selected.
void unfocus(GtkWindow* dialog) {
  GtkWidget* focus = gtk_window_get_focus(dialog);
  if (focus && GTK_IS_LABEL(focus)) gtk_label_select_region(GTK_LABEL(focus), 0, 0);
  gtk_window_set_focus(dialog, nullptr);
}

}  // namespace

void show_about(AppCore& app) {
  const AboutInfo about = app.menu().about.value_or(AboutInfo{});
  GtkAboutDialog* dialog = GTK_ABOUT_DIALOG(gtk_about_dialog_new());
  if (about.name) gtk_about_dialog_set_program_name(dialog, about.name->c_str());
  if (about.version) gtk_about_dialog_set_version(dialog, about.version->c_str());
  if (about.copyright) gtk_about_dialog_set_copyright(dialog, about.copyright->c_str());
  if (about.website) gtk_about_dialog_set_website(dialog, about.website->c_str());
  if (about.website_label) gtk_about_dialog_set_website_label(dialog, about.website_label->c_str());
  if (about.comments) gtk_about_dialog_set_comments(dialog, about.comments->c_str());
  if (auto texture = logo(app.config())) {
    gtk_about_dialog_set_logo(dialog, GDK_PAINTABLE(texture.get()));
    if (dark_theme(GTK_WIDGET(dialog))) add_light_rim(GTK_WIDGET(dialog));
  }
  if (GtkWindow* parent = gtk_application_get_active_window(app.application())) {
    gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  }
  gtk_window_set_hide_on_close(GTK_WINDOW(dialog), FALSE);
  gtk_window_present(GTK_WINDOW(dialog));
  unfocus(GTK_WINDOW(dialog));
}

}  // namespace shell::gtk

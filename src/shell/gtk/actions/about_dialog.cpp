// The About dialog. Its logo is the start page's drawing (512 pixels on a
// transparent ground), decoded when the dialog opens: the window icon has 32
// pixels, which the dialog would blow up, and the icons of the icon set stand
// on opaque white.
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
  if (auto texture = logo(app.config()))
    gtk_about_dialog_set_logo(dialog, GDK_PAINTABLE(texture.get()));
  if (GtkWindow* parent = gtk_application_get_active_window(app.application())) {
    gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  }
  gtk_window_set_hide_on_close(GTK_WINDOW(dialog), FALSE);
  gtk_window_present(GTK_WINDOW(dialog));
  unfocus(GTK_WINDOW(dialog));
}

}  // namespace shell::gtk

// Message dialogs: the calling worker hands the dialog to the main thread,
// which shows it over the window "main", and waits until it is closed.
#include <gtk/gtk.h>

#include <future>
#include <string_view>

#include "shell/gtk/application/app_core.h"
#include "shell/gtk/main_thread.h"

namespace shell::gtk {
namespace {

GtkMessageType message_type(Dialog::Kind kind) {
  switch (kind) {
    case Dialog::Kind::warning:
      return GTK_MESSAGE_WARNING;
    case Dialog::Kind::error:
      return GTK_MESSAGE_ERROR;
    case Dialog::Kind::info:
      break;
  }
  return GTK_MESSAGE_INFO;
}

void on_response(GtkDialog* dialog, int response, gpointer data) {
  auto* answer = static_cast<std::promise<bool>*>(data);
  g_signal_handlers_disconnect_by_data(dialog, data);
  gtk_window_destroy(GTK_WINDOW(dialog));
  // Last: the waiting worker may destroy the promise as soon as it is set.
  answer->set_value(response == GTK_RESPONSE_ACCEPT);
}

// Every message dialog belongs to the app's window: modal to it, and the
// window manager places a window over the one it is transient for. Without
// that window (another one kept the app running) the dialog stands alone.
constexpr std::string_view PARENT = "main";

void present(AppCore& app, const Dialog& dialog, std::promise<bool>& answer) {
  GtkWidget* widget =
      gtk_message_dialog_new(app.gtk_window(PARENT), GTK_DIALOG_MODAL, message_type(dialog.kind),
                             GTK_BUTTONS_NONE, "%s", dialog.title.c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(widget), "%s", dialog.text.c_str());
  gtk_window_set_title(GTK_WINDOW(widget), dialog.title.c_str());
  if (dialog.buttons) {
    gtk_dialog_add_button(GTK_DIALOG(widget), dialog.buttons->second.c_str(), GTK_RESPONSE_CANCEL);
    gtk_dialog_add_button(GTK_DIALOG(widget), dialog.buttons->first.c_str(), GTK_RESPONSE_ACCEPT);
    gtk_dialog_set_default_response(GTK_DIALOG(widget), GTK_RESPONSE_ACCEPT);
  } else {
    gtk_dialog_add_button(GTK_DIALOG(widget), "OK", GTK_RESPONSE_OK);
  }
  // Closing the dialog by its frame answers GTK_RESPONSE_DELETE_EVENT.
  g_signal_connect(widget, "response", G_CALLBACK(on_response), &answer);
  gtk_window_present(GTK_WINDOW(widget));
}

}  // namespace

bool AppCore::show_dialog(const Dialog& dialog) {
  // The main thread would wait for itself: it cannot block on a dialog.
  if (main_thread::is_current()) return false;
  std::promise<bool> answer;
  auto closed = answer.get_future();
  main_thread::post([this, &dialog, &answer] { present(*this, dialog, answer); });
  return closed.get();
}

}  // namespace shell::gtk

// The question whether a page may use something: a modal message dialog
// over the window that asked, shown without blocking anybody; its answer
// comes back through a callback. "Ablehnen" is the default button, and
// Escape or closing the dialog answer the same; only "Erlauben" allows.
#include <gtk/gtk.h>

#include <memory>
#include <utility>

#include "shell/gtk/application/app_core.h"

namespace shell::gtk {
namespace {

enum Response { ALLOW = 1, DENY = 2 };

// Who hears the answer; it lives as long as the dialog.
constexpr const char* ANSWERED = "tolva-answered";

using Answered = std::function<void(bool)>;

void on_response(GtkDialog* dialog, int response, gpointer) {
  auto* answered = static_cast<Answered*>(g_object_get_data(G_OBJECT(dialog), ANSWERED));
  Answered hear = answered ? std::exchange(*answered, nullptr) : nullptr;
  gtk_window_destroy(GTK_WINDOW(dialog));
  if (hear) hear(response == ALLOW);
}

}  // namespace

std::function<void()> AppCore::ask_permission(GtkWindow* parent, const Dialog& question,
                                              std::function<void(bool allowed)> answered) {
  GtkWidget* widget = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION,
                                             GTK_BUTTONS_NONE, "%s", question.title.c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(widget), "%s", question.text.c_str());
  gtk_window_set_title(GTK_WINDOW(widget), question.title.c_str());
  gtk_window_set_destroy_with_parent(GTK_WINDOW(widget), TRUE);
  const auto& [allow, deny] =
      question.buttons.value_or(std::pair<std::string, std::string>{"OK", "Abbrechen"});
  gtk_dialog_add_button(GTK_DIALOG(widget), deny.c_str(), DENY);
  gtk_dialog_add_button(GTK_DIALOG(widget), allow.c_str(), ALLOW);
  gtk_dialog_set_default_response(GTK_DIALOG(widget), DENY);
  g_object_set_data_full(G_OBJECT(widget), ANSWERED, new Answered(std::move(answered)),
                         [](gpointer data) { delete static_cast<Answered*>(data); });
  g_signal_connect(widget, "response", G_CALLBACK(on_response), nullptr);
  gtk_window_present(GTK_WINDOW(widget));

  // Closes the dialog unanswered, unless it is gone already.
  auto* weak = new GWeakRef;
  g_weak_ref_init(weak, widget);
  auto ref = std::shared_ptr<GWeakRef>(weak, [](GWeakRef* each) {
    g_weak_ref_clear(each);
    delete each;
  });
  return [ref] {
    auto* dialog = static_cast<GtkWidget*>(g_weak_ref_get(ref.get()));
    if (!dialog) return;
    if (auto* answered = static_cast<Answered*>(g_object_get_data(G_OBJECT(dialog), ANSWERED)))
      *answered = nullptr;
    gtk_window_destroy(GTK_WINDOW(dialog));
    g_object_unref(dialog);
  };
}

}  // namespace shell::gtk

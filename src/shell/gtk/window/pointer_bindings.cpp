// The pointer gestures of the menu's items on a window's view: the mouse's
// side buttons and the wheel with modifiers held choose the item as its
// keys do. Other buttons and plain wheel steps go on to the page.
#include <gtk/gtk.h>

#include "shell/gtk/application/app_core.h"
#include "shell/gtk/menu/menubar.h"
#include "shell/gtk/window/window.h"

namespace shell::gtk {
namespace {

unsigned modifiers_of(GtkEventController* controller) {
  const GdkModifierType state = gtk_event_controller_get_current_event_state(controller);
  unsigned bits = 0;
  if (state & GDK_CONTROL_MASK) bits |= CONTROL;
  if (state & GDK_SHIFT_MASK) bits |= SHIFT;
  if (state & GDK_ALT_MASK) bits |= ALT;
  if (state & GDK_SUPER_MASK) bits |= SUPER;
  return bits;
}

// Activates the action bound to the gesture, as choosing the item would;
// false when nothing is bound to it.
bool choose(GtkEventController* controller, PointerGesture::Kind kind, gpointer data) {
  auto& window = *static_cast<GtkWindowHandle*>(data);
  const unsigned modifiers = modifiers_of(controller);
  for (const auto& binding : window.app().menu().pointer_bindings) {
    if (binding.gesture != PointerGesture{kind, modifiers}) continue;
    char* name = nullptr;
    GVariant* target = nullptr;
    if (!g_action_parse_detailed_name(binding.action.c_str(), &name, &target, nullptr))
      return false;
    gtk_widget_activate_action_variant(gtk_event_controller_get_widget(controller), name, target);
    g_free(name);
    if (target) g_variant_unref(target);
    return true;
  }
  return false;
}

void on_side_button(GtkGestureClick* gesture, int, double, double, gpointer data) {
  const guint button = gtk_gesture_single_get_current_button(GTK_GESTURE_SINGLE(gesture));
  const auto kind =
      button == 8 ? PointerGesture::Kind::back_button : PointerGesture::Kind::forward_button;
  if (choose(GTK_EVENT_CONTROLLER(gesture), kind, data))
    gtk_gesture_set_state(GTK_GESTURE(gesture), GTK_EVENT_SEQUENCE_CLAIMED);
}

gboolean on_scroll(GtkEventControllerScroll* scroll, double, double dy, gpointer data) {
  if (dy == 0) return FALSE;
  const auto kind = dy < 0 ? PointerGesture::Kind::wheel_up : PointerGesture::Kind::wheel_down;
  return choose(GTK_EVENT_CONTROLLER(scroll), kind, data);
}

// Ahead of the page, which would otherwise take the button or the wheel.
void add_before_the_page(GtkWidget* view, GtkEventController* controller) {
  gtk_event_controller_set_propagation_phase(controller, GTK_PHASE_CAPTURE);
  gtk_widget_add_controller(view, controller);
}

}  // namespace

void connect_pointer_bindings(GtkWindowHandle& window) {
  if (window.app().menu().pointer_bindings.empty()) return;
  GtkWidget* view = GTK_WIDGET(window.view());
  // Only the side buttons: the page keeps every other button to itself.
  for (guint button : {8u, 9u}) {
    GtkGesture* click = gtk_gesture_click_new();
    gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(click), button);
    g_signal_connect(click, "pressed", G_CALLBACK(on_side_button), &window);
    add_before_the_page(view, GTK_EVENT_CONTROLLER(click));
  }
  // Whole steps only, so that a touchpad's many small ones zoom as a wheel.
  GtkEventController* scroll =
      gtk_event_controller_scroll_new(static_cast<GtkEventControllerScrollFlags>(
          GTK_EVENT_CONTROLLER_SCROLL_VERTICAL | GTK_EVENT_CONTROLLER_SCROLL_DISCRETE));
  g_signal_connect(scroll, "scroll", G_CALLBACK(on_scroll), &window);
  add_before_the_page(view, scroll);
}

}  // namespace shell::gtk

// The application handle's windows: building one on the main thread for any
// caller, and the registry of the open windows with its lookups.
#include <algorithm>
#include <future>

#include "shell/gtk/application/app_core.h"
#include "shell/gtk/main_thread.h"
#include "shell/gtk/window/window.h"

namespace shell::gtk {

// Runs under the mutex, so any thread may call it. It answers the first window with that label,
// even one that has closed.
std::shared_ptr<Window> AppCore::window(std::string_view label) {
  std::lock_guard lock(mutex_);
  for (const auto& window : windows_)
    if (window->label() == label) return window;
  return nullptr;
}

Result<std::shared_ptr<Window>> AppCore::create_window(WindowOptions options) {
  if (!main_thread::is_current()) {
    // GTK builds windows on the main thread only; the worker waits for it.
    std::promise<Result<std::shared_ptr<Window>>> built;
    auto answer = built.get_future();
    // The lambda captures options and built by reference. That holds only because answer.get()
    // blocks this thread until the main thread has set the value. The main thread must not be
    // waiting on this caller, or neither returns.
    main_thread::post(
        [this, &options, &built] { built.set_value(create_window(std::move(options))); });
    return answer.get();
  }
  auto window = build_window(*this, std::move(options));
  if (!window) return Error{window.error()};
  return std::shared_ptr<Window>(window.value());
}

void AppCore::register_window(std::shared_ptr<GtkWindowHandle> window) {
  std::lock_guard lock(mutex_);
  windows_.push_back(std::move(window));
}

void AppCore::unregister_window(const GtkWindowHandle& window) {
  // Declared before the lock guard so it is destroyed after it: if the registry held the handle's
  // last reference, the handle's destructor runs once the mutex is free.
  std::shared_ptr<GtkWindowHandle> removed;  // released after the lock
  std::lock_guard lock(mutex_);
  auto found = std::find_if(windows_.begin(), windows_.end(),
                            [&](const auto& entry) { return entry.get() == &window; });
  // A handle that was never registered, or was already removed, leaves the list unchanged.
  if (found == windows_.end()) return;
  removed = std::move(*found);
  windows_.erase(found);
}

std::vector<std::shared_ptr<GtkWindowHandle>> AppCore::windows() const {
  std::lock_guard lock(mutex_);
  // Returns a copy, so callers can go through the windows without the lock while others register
  // or leave.
  return windows_;
}

std::shared_ptr<GtkWindowHandle> AppCore::window_of_view(WebKitWebView* view) const {
  std::lock_guard lock(mutex_);
  // A null view matches nothing, not even a window whose view is already gone.
  for (const auto& window : windows_)
    if (view && window->view() == view) return window;
  return nullptr;
}

std::shared_ptr<GtkWindowHandle> AppCore::window_of(GtkWindow* gtk_window) const {
  std::lock_guard lock(mutex_);
  for (const auto& window : windows_)
    if (gtk_window && window->gtk_window() == gtk_window) return window;
  return nullptr;
}

std::shared_ptr<GtkWindowHandle> AppCore::active_window() const {
  // Gives null when there is no application yet, when GTK has no active window, or when the active
  // window is not in the registry.
  if (!application_) return nullptr;
  return window_of(gtk_application_get_active_window(application_.get()));
}

GtkWindow* AppCore::gtk_window(std::string_view label) const {
  std::lock_guard lock(mutex_);
  // Unlike window(label), this skips a window with that label that has closed.
  for (const auto& window : windows_)
    if (window->label() == label && window->open()) return window->gtk_window();
  return nullptr;
}

std::string AppCore::next_plain_label() {
  std::lock_guard lock(mutex_);
  // The pre-increment makes the first label "window-1". Because it runs under the lock, two
  // callers never get the same number.
  return "window-" + std::to_string(++plain_windows_);
}

}  // namespace shell::gtk

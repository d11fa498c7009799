// The main thread: the one that runs GTK's event loop. Work from other
// threads reaches it as closures queued on the default GLib main context;
// objects that hold GObject references are released there too.
#pragma once

#include <functional>
#include <memory>

namespace shell::gtk::main_thread {

// Records the calling thread as the main thread; called once by the build.
void adopt_current();
bool is_current();

// Queues the closure on the default main context. It runs later, on the main
// thread, in the order of posting; never inline, even from the main thread.
void post(std::function<void()> closure);

// Deletes the object on the main thread: at once when called there,
// otherwise queued. For objects whose destructor drops GObject references.
template <class T>
void destroy(T* object) {
  if (!object) return;
  if (is_current()) {
    delete object;
    return;
  }
  post([object] { delete object; });
}

// A shared pointer whose object is destroyed on the main thread, whichever
// thread drops the last reference.
template <class T>
std::shared_ptr<T> make_shared_on_main(T* object) {
  return std::shared_ptr<T>(object, [](T* doomed) { destroy(doomed); });
}

}  // namespace shell::gtk::main_thread

// Queuing closures on the default GLib main context.
#include "shell/gtk/main_thread.h"

#include <glib.h>

#include <atomic>
#include <thread>
#include <utility>

namespace shell::gtk::main_thread {
namespace {

std::atomic<std::thread::id> main_id{};

gboolean run_once(gpointer data) {
  auto* closure = static_cast<std::function<void()>*>(data);
  (*closure)();
  return G_SOURCE_REMOVE;
}

void free_closure(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

void adopt_current() { main_id.store(std::this_thread::get_id()); }

bool is_current() { return main_id.load() == std::this_thread::get_id(); }

void post(std::function<void()> closure) {
  // g_idle_add_full attaches to the default main context and is safe from
  // any thread; sources of one priority run in the order they were added.
  g_idle_add_full(G_PRIORITY_DEFAULT, run_once, new std::function<void()>(std::move(closure)),
                  free_closure);
}

}  // namespace shell::gtk::main_thread

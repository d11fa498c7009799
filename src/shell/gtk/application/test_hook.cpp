// The registered test hook. Constant-initialised, so a registration from
// another file's static initialiser always finds it ready.
#include "shell/gtk/application/test_hook.h"

namespace shell::gtk {
namespace {

constinit TestHook registered = nullptr;

}  // namespace

bool set_test_hook(TestHook hook) {
  registered = hook;
  return true;
}

TestHook test_hook() { return registered; }

}  // namespace shell::gtk

// A hook that the testing build of the app registers to be started with the
// application (its control channel). The shipped build registers nothing.
#pragma once

namespace shell::gtk {

class AppCore;

using TestHook = void (*)(AppCore& app);

// Called from a static initialiser of the testing build; answers true so
// that it can initialise a constant.
bool set_test_hook(TestHook hook);
TestHook test_hook();

}  // namespace shell::gtk

// The opener: addresses and files go to the desktop's default handler.
#include <gio/gio.h>

#include "shell/gtk/application/app_core.h"
#include "shell/gtk/desktop/executable_content.h"

namespace shell::gtk {

// Asks GIO to launch the desktop's default handler for the address; a failure becomes an error
// carrying GIO's message, otherwise an empty success.
Result<void> AppCore::open_url(const std::string& address) {
  ErrorSlot error;
  if (!g_app_info_launch_default_for_uri(address.c_str(), nullptr, error.out()))
    return Error{error.message()};
  return {};
}

// Turns the local path into a file URI through GFile, so files go through the same default-handler
// launch as addresses.
Result<void> AppCore::open_path(const std::string& path) {
  auto file = GObjectPtr<GFile>::adopt(g_file_new_for_path(path.c_str()));
  GCharPtr uri(g_file_get_uri(file.get()));
  return open_url(uri.get());
}

bool AppCore::executable_content(const std::filesystem::path& file) {
  return gtk::executable_content(file);
}

}  // namespace shell::gtk

// Sniffing a file's start and asking GIO for its content type.
#include "shell/gtk/executable_content.h"

#include <gio/gio.h>

#include <fstream>
#include <string>

#include "shell/gtk/gobject_ptr.h"

namespace shell::gtk {
namespace {

// Enough of the file's start for content sniffing.
constexpr std::size_t SNIFF_BYTES = 4096;

// GLib counts every text type (text/plain, CSV, HTML, JSON ...) as
// executable, because a script is text. That would keep every text document
// from being opened, so the content types that are programs, desktop entries
// or scripts are named here, and any text that starts with "#!" is a script.
constexpr const char* EXECUTABLE_TYPES[] = {
    "application/x-executable",
    "application/x-sharedlib",
    "application/x-desktop",
    "application/x-shellscript",
    "application/x-csh",
    "application/x-perl",
    "application/x-ruby",
    "text/x-python",
    "text/x-python3",
    "application/x-python-code",
    "application/x-ms-dos-executable",
    "application/x-msdownload",
    "application/x-msi",
    "application/vnd.appimage",
    "application/x-java-archive",
};

}  // namespace

bool executable_content(const std::filesystem::path& file) {
  std::string start(SNIFF_BYTES, '\0');
  std::ifstream input(file, std::ios::binary);
  input.read(start.data(), static_cast<std::streamsize>(start.size()));
  start.resize(static_cast<std::size_t>(input.gcount()));
  if (start.rfind("#!", 0) == 0) return true;

  GCharPtr type(g_content_type_guess(file.c_str(), reinterpret_cast<const guchar*>(start.data()),
                                     start.size(), nullptr));
  if (!type) return false;
  for (const char* executable : EXECUTABLE_TYPES)
    if (g_content_type_is_a(type.get(), executable)) return true;
  return false;
}

}  // namespace shell::gtk

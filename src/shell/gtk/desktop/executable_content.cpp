// Sniffing a file's start, asking GIO for its content type, and looking at
// the name's extension.
#include "shell/gtk/desktop/executable_content.h"

#include <gio/gio.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <string_view>

#include "shell/gtk/gobject_ptr.h"

namespace shell::gtk {
namespace {

// Enough of the file's start for content sniffing.
constexpr std::size_t SNIFF_BYTES = 4096;

// GLib counts every text type (text/plain, CSV, JSON ...) as executable,
// because a script is text. That would keep every text document from being
// opened, so the content types that run, install or launch software are
// named here; their subtypes count too. Any text that starts with "#!" is a
// script.
constexpr const char* EXECUTABLE_TYPES[] = {
    // Programs.
    "application/x-executable",
    "application/x-sharedlib",
    "application/x-ms-dos-executable",
    "application/x-msdownload",
    "application/x-msi",
    "application/vnd.appimage",
    "application/x-iso9660-appimage",
    "application/x-java-archive",
    // Scripts, and files that run in the browser they are opened in: web
    // pages, SVG drawings and web archives.
    "application/x-shellscript",
    "application/x-csh",
    "application/x-perl",
    "application/x-ruby",
    "text/x-python",
    "text/x-python3",
    "application/x-python-code",
    "text/vbscript",
    "text/html",
    "application/xhtml+xml",
    "image/svg+xml",
    "application/x-mimearchive",
    // Packages that install software.
    "application/vnd.debian.binary-package",
    "application/x-rpm",
    "application/vnd.flatpak",
    "application/vnd.flatpak.ref",
    "application/vnd.flatpak.repo",
    "application/vnd.snap",
    // Browser add-ons.
    "application/x-xpinstall",
    // Launchers: desktop entries and links, Java Web Start, Windows
    // registry files.
    "application/x-desktop",
    "application/x-java-jnlp-file",
    "text/x-ms-regedit",
};

// Plain XML, which a browser shows as a page that runs the XHTML scripts in
// it. Only the type itself (and its alias text/xml): the documents built on
// XML (flat OpenDocument files, e-books, GPS tracks ...) open in their own
// applications.
constexpr const char* EXECUTABLE_EXACT_TYPES[] = {
    "application/xml",
};

// Extensions (lower case, without the dot) of the same kinds of file, for
// names whose content GIO does not tell apart from a document: Windows
// scripts and shortcuts are plain text or unknown bytes to it, a Python zip
// app and a browser add-on are zip archives, and a web archive is a mail
// message.
constexpr std::string_view EXECUTABLE_EXTENSIONS[] = {
    "exe",     "msi",        "bat",         "cmd",     "vbs",    "ps1",  "lnk",
    "reg",     "deb",        "rpm",         "snap",    "appimage", "jnlp", "pyz",
    "flatpak", "flatpakref", "flatpakrepo", "desktop", "kdelnk", "html", "htm",
    "xhtml",   "svg",        "xml",         "mht",     "mhtml",  "xpi",  "crx",
};

bool executable_extension(const std::filesystem::path& file) {
  const std::string extension = file.extension().string();
  if (extension.size() < 2) return false;
  GCharPtr lower(g_ascii_strdown(extension.c_str() + 1, -1));
  return std::find(std::begin(EXECUTABLE_EXTENSIONS), std::end(EXECUTABLE_EXTENSIONS),
                   std::string_view(lower.get())) != std::end(EXECUTABLE_EXTENSIONS);
}

}  // namespace

bool executable_content(const std::filesystem::path& file) {
  if (executable_extension(file)) return true;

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
  for (const char* executable : EXECUTABLE_EXACT_TYPES)
    if (g_content_type_equals(type.get(), executable)) return true;
  return false;
}

}  // namespace shell::gtk

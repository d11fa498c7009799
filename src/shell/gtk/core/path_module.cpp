// The core module "path": the text operations of path_text, and the
// standard directories by name ("config", "download", "app_data" ...),
// where the "app_" ones are joined with the application identifier.
#include <glib.h>
#include <unistd.h>

#include <filesystem>

#include "shell/gtk/application/app_core.h"
#include "shell/gtk/core/core_commands.h"
#include "shell/gtk/core/path_text.h"

namespace shell::gtk::core {
namespace {

// A single entry that is not a string rejects the whole list.
Result<std::vector<std::string>> paths_arg(const Json& args) {
  auto found = args.is_object() ? args.find("paths") : args.end();
  if (found == args.end() || !found->is_array())
    return Error{"missing or invalid argument \"paths\": expected a list of strings"};
  std::vector<std::string> paths;
  for (const auto& path : *found) {
    if (!path.is_string())
      return Error{"missing or invalid argument \"paths\": expected a list of strings"};
    paths.push_back(path.get<std::string>());
  }
  return paths;
}

std::optional<std::string> special(GUserDirectory directory) {
  const char* path = g_get_user_special_dir(directory);
  // GLib gives null when that user directory is not configured, and this becomes an unavailable
  // directory.
  return path ? std::optional<std::string>(path) : std::nullopt;
}

// Nothing is returned both for an unknown name and for a directory that cannot be determined.
std::optional<std::string> directory(AppCore& app, const std::string& name) {
  const std::string& id = app.config().settings.identifier;
  if (name == "config") return g_get_user_config_dir();
  // "data" and "local_data" name the same directory here, as do their "app_" forms below.
  if (name == "data" || name == "local_data") return g_get_user_data_dir();
  if (name == "cache") return g_get_user_cache_dir();
  if (name == "home") return g_get_home_dir();
  if (name == "temp") return g_get_tmp_dir();
  if (name == "runtime") return g_get_user_runtime_dir();
  if (name == "app_config") {
    auto dir = app.config_dir();
    return dir ? std::optional<std::string>(dir->string()) : std::nullopt;
  }
  if (name == "app_data" || name == "app_local_data")
    return (std::filesystem::path(g_get_user_data_dir()) / id).string();
  if (name == "app_cache") return (std::filesystem::path(g_get_user_cache_dir()) / id).string();
  // With data directory /home/u/.local/share and identifier a.b, this gives
  // /home/u/.local/share/a.b/logs.
  if (name == "app_log")
    return (std::filesystem::path(g_get_user_data_dir()) / id / "logs").string();
  if (name == "download") {
    auto dir = app.download_dir();
    return dir ? std::optional<std::string>(dir->string()) : std::nullopt;
  }
  if (name == "desktop") return special(G_USER_DIRECTORY_DESKTOP);
  if (name == "document") return special(G_USER_DIRECTORY_DOCUMENTS);
  if (name == "picture") return special(G_USER_DIRECTORY_PICTURES);
  if (name == "video") return special(G_USER_DIRECTORY_VIDEOS);
  if (name == "audio") return special(G_USER_DIRECTORY_MUSIC);
  if (name == "public") return special(G_USER_DIRECTORY_PUBLIC_SHARE);
  if (name == "template") return special(G_USER_DIRECTORY_TEMPLATES);
  if (name == "executable") {
    std::error_code error;
    // The link names the running executable; the error-code form reports a failure, for instance
    // when /proc is absent, instead of throwing.
    auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::nullopt : std::optional<std::string>(exe.parent_path().string());
  }
  return std::nullopt;
}

}  // namespace

Answer path_command(AppCore& app, const std::string& command, const Json& args) {
  if (command == "join" || command == "resolve") {
    auto paths = paths_arg(args);
    if (!paths) return Result<Json>(Error{paths.error()});
    // join works on the text alone; resolve is also given the current directory.
    if (command == "join") return Result<Json>(path_text::join(paths.value()));
    // g_get_current_dir returns a newly allocated string, held here for the length of the call.
    GCharPtr cwd(g_get_current_dir());
    return Result<Json>(path_text::resolve(paths.value(), cwd.get()));
  }
  if (command == "resolve_directory") {
    auto name = string_arg(args, "directory");
    if (!name) return Result<Json>(Error{name.error()});
    auto base = directory(app, name.value());
    if (!base)
      return Result<Json>(Error{"unknown or unavailable directory \"" + name.value() + "\""});
    auto path = optional_string_arg(args, "path");
    // A "path" that is missing or not a string leaves the base directory unchanged; "cache" with
    // "x/y" joins the cache directory and "x/y".
    return Result<Json>(path ? path_text::join({*base, *path}) : *base);
  }
  // Any other command is not a path command and is answered as not found.
  if (command != "normalize" && command != "basename" && command != "dirname" &&
      command != "extname" && command != "is_absolute")
    return std::nullopt;

  auto path = string_arg(args, "path");
  if (!path) return Result<Json>(Error{path.error()});
  const std::string& text = path.value();
  if (command == "normalize") return Result<Json>(path_text::normalize(text));
  if (command == "dirname") return Result<Json>(path_text::dirname(text));
  if (command == "extname") return Result<Json>(path_text::extname(text));
  if (command == "is_absolute") return Result<Json>(path_text::is_absolute(text));
  // An "ext" that is not a string counts as absent; the view points into extension, which lives
  // until the call returns.
  auto extension = optional_string_arg(args, "ext");
  return Result<Json>(path_text::basename(
      text, extension ? std::optional<std::string_view>(*extension) : std::nullopt));
}

}  // namespace shell::gtk::core

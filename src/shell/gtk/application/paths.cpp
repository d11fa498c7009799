// Resolution of the per-user directories from environment values.
#include "shell/gtk/application/paths.h"

namespace shell::gtk::paths {

// An empty value counts as unset, so HOME set to "" with a password home of /home/u gives /home/u.
std::optional<std::filesystem::path> home_dir(const std::optional<std::string>& env_home,
                                              const std::optional<std::string>& passwd_home) {
  if (env_home && !env_home->empty()) return std::filesystem::path(*env_home);
  if (passwd_home && !passwd_home->empty()) return std::filesystem::path(*passwd_home);
  return std::nullopt;
}

std::optional<std::filesystem::path> config_dir(const std::optional<std::string>& xdg_config_home,
                                                const std::optional<std::filesystem::path>& home,
                                                std::string_view identifier) {
  // A relative XDG_CONFIG_HOME is invalid by the XDG rules and is ignored.
  if (xdg_config_home && std::filesystem::path(*xdg_config_home).is_absolute())
    return std::filesystem::path(*xdg_config_home) / identifier;
  // An empty or relative XDG_CONFIG_HOME lands here: with home /home/u and identifier "app", the
  // result is /home/u/.config/app.
  if (!home) return std::nullopt;
  return *home / ".config" / identifier;
}

std::optional<std::filesystem::path> download_dir(
    const std::optional<std::string>& xdg_download_dir,
    const std::optional<std::filesystem::path>& home) {
  // Without a home directory there is no result, even when an XDG download directory is set.
  // Otherwise a non-empty XDG value is used as given, with no absolute-path check.
  if (!home) return std::nullopt;
  if (xdg_download_dir && !xdg_download_dir->empty())
    return std::filesystem::path(*xdg_download_dir);
  return *home / "Downloads";
}

}  // namespace shell::gtk::paths

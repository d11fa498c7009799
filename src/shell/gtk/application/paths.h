// Where the app's per-user directories are, worked out from the values the
// environment gives (kept free of any system call so it can be tested).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace shell::gtk::paths {

// $HOME when it is set and not empty, else the home directory of the user's
// password entry; nothing when neither is known.
std::optional<std::filesystem::path> home_dir(const std::optional<std::string>& env_home,
                                              const std::optional<std::string>& passwd_home);

// $XDG_CONFIG_HOME when it is an absolute path, else the home directory's
// ".config"; joined with the application identifier.
std::optional<std::filesystem::path> config_dir(const std::optional<std::string>& xdg_config_home,
                                                const std::optional<std::filesystem::path>& home,
                                                std::string_view identifier);

// The XDG download directory when the user has one configured, else the
// home directory's "Downloads"; nothing without a home directory.
std::optional<std::filesystem::path> download_dir(
    const std::optional<std::string>& xdg_download_dir,
    const std::optional<std::filesystem::path>& home);

}  // namespace shell::gtk::paths

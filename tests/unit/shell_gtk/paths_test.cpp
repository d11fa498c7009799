// The per-user directories worked out from environment values.
#include "shell/gtk/application/paths.h"

#include <gtest/gtest.h>

namespace {

using shell::gtk::paths::config_dir;
using shell::gtk::paths::download_dir;
using shell::gtk::paths::home_dir;
using Path = std::filesystem::path;
constexpr const char* ID = "org.tolva.TolvaApp";

TEST(HomeDir, PrefersANonEmptyHomeVariable) {
  EXPECT_EQ(home_dir("/home/env", "/home/passwd"), Path("/home/env"));
  EXPECT_EQ(home_dir("", "/home/passwd"), Path("/home/passwd"));
  EXPECT_EQ(home_dir(std::nullopt, "/home/passwd"), Path("/home/passwd"));
  EXPECT_EQ(home_dir(std::nullopt, std::nullopt), std::nullopt);
  EXPECT_EQ(home_dir("", ""), std::nullopt);
}

TEST(ConfigDir, UsesAnAbsoluteXdgConfigHomeElseTheHomeConfigFolder) {
  EXPECT_EQ(config_dir("/xdg/config", Path("/home/u"), ID), Path("/xdg/config") / ID);
  // A relative or empty value is not a valid XDG_CONFIG_HOME.
  EXPECT_EQ(config_dir("relative/config", Path("/home/u"), ID), Path("/home/u/.config") / ID);
  EXPECT_EQ(config_dir("", Path("/home/u"), ID), Path("/home/u/.config") / ID);
  EXPECT_EQ(config_dir(std::nullopt, Path("/home/u"), ID), Path("/home/u/.config") / ID);
  EXPECT_EQ(config_dir("/xdg/config", std::nullopt, ID), Path("/xdg/config") / ID);
  EXPECT_EQ(config_dir(std::nullopt, std::nullopt, ID), std::nullopt);
}

TEST(DownloadDir, UsesTheXdgDownloadDirectoryElseHomeDownloads) {
  EXPECT_EQ(download_dir("/home/u/Herunterladen", Path("/home/u")), Path("/home/u/Herunterladen"));
  EXPECT_EQ(download_dir(std::nullopt, Path("/home/u")), Path("/home/u/Downloads"));
  EXPECT_EQ(download_dir("", Path("/home/u")), Path("/home/u/Downloads"));
  EXPECT_EQ(download_dir("/somewhere", std::nullopt), std::nullopt);
}

}  // namespace

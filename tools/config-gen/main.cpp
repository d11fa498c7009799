// The build-time generator of the built-in configuration. It reads the app's
// settings and grant (config/), the start-page folder they name, the page
// script, the shell's global-script-API scripts and its command catalogue,
// and writes one C++ source with all of it as constant data.
//
//   tolva-config-gen <config dir> <permissions dir> <page-script dir>
//                    <scripts dir> <output file>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "generate.h"

namespace {

namespace fs = std::filesystem;

// The global-script-API scripts in injection order: the shell's own first,
// then those of the app-link, dialog, opener and update services.
constexpr const char* GLOBAL_SCRIPTS[] = {"shell.js", "deep-link.js", "dialog.js", "opener.js",
                                          "updater.js"};

common::Result<std::string> read_text(const fs::path& file) {
  std::ifstream stream(file, std::ios::binary);
  if (!stream) return common::Error{"cannot read " + file.string()};
  return std::string(std::istreambuf_iterator<char>(stream), {});
}

// The one ".js" file of the page-script folder.
common::Result<std::string> read_page_script(const fs::path& folder) {
  std::vector<fs::path> scripts;
  std::error_code error;
  for (const auto& item : fs::directory_iterator(folder, error))
    if (item.is_regular_file() && item.path().extension() == ".js") scripts.push_back(item.path());
  if (error) return common::Error{"cannot list " + folder.string() + ": " + error.message()};
  if (scripts.size() != 1)
    return common::Error{folder.string() + " must hold exactly one .js file, not " +
                         std::to_string(scripts.size())};
  return read_text(scripts.front());
}

common::Result<gen::Pixels> read_window_icon(const fs::path& config_dir,
                                             const std::vector<std::string>& icons) {
  for (const auto& icon : icons) {
    if (fs::path(icon).extension() != ".png") continue;
    auto pixels = gen::decode_rgba(config_dir / icon);
    if (pixels && (pixels.value().width != 32 || pixels.value().height != 32))
      return common::Error{icon + " must be 32 x 32 pixels: it is the default window icon"};
    return pixels;
  }
  return common::Error{"the bundle icons name no PNG file for the window icon"};
}

common::Result<gen::Inputs> read_inputs(char** argv) {
  const fs::path config_dir = argv[1];
  gen::Inputs in;

  auto settings = gen::read_settings(config_dir / "app.json");
  if (!settings) return common::Error{settings.error()};
  in.settings = std::move(settings.value());

  auto front_end =
      gen::scan_front_end((config_dir / in.settings.front_end_dist).lexically_normal());
  if (!front_end) return common::Error{front_end.error()};
  in.front_end = std::move(front_end.value());

  auto icon = read_window_icon(config_dir, in.settings.bundle_icons);
  if (!icon) return common::Error{icon.error()};
  in.window_icon = std::move(icon.value());

  auto catalogue = gen::read_catalogue(argv[2]);
  if (!catalogue) return common::Error{catalogue.error()};
  in.catalogue = std::move(catalogue.value());
  auto grant = gen::read_grant(config_dir / "grant.json");
  if (!grant) return common::Error{grant.error()};
  in.grant = std::move(grant.value());
  auto keys = gen::expand(in.catalogue, in.grant.permissions);
  if (!keys) return common::Error{"config/grant.json: " + keys.error()};
  in.allowed_keys = std::move(keys.value());

  auto page_script = read_page_script(argv[3]);
  if (!page_script) return common::Error{page_script.error()};
  in.page_script = std::move(page_script.value());

  for (const char* name : GLOBAL_SCRIPTS) {
    auto script = read_text(fs::path(argv[4]) / name);
    if (!script) return common::Error{script.error()};
    in.global_scripts.push_back(std::move(script.value()));
  }
  return in;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fputs(
        "usage: tolva-config-gen <config dir> <permissions dir> <page-script dir> "
        "<scripts dir> <output file>\n",
        stderr);
    return 2;
  }
  auto inputs = read_inputs(argv);
  if (!inputs) {
    std::fprintf(stderr, "tolva-config-gen: %s\n", inputs.error().c_str());
    return 1;
  }
  const fs::path output = argv[5];
  std::error_code error;
  fs::create_directories(output.parent_path(), error);
  std::ofstream stream(output, std::ios::binary | std::ios::trunc);
  stream << gen::generated_source(inputs.value());
  if (!stream.flush()) {
    std::fprintf(stderr, "tolva-config-gen: cannot write %s\n", output.c_str());
    return 1;
  }
  return 0;
}

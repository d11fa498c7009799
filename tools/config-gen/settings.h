// The app's settings (config/app.json) as the generator reads them.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "common/result.h"

namespace gen {

struct Settings {
  std::string product_name;
  std::string version;
  std::string identifier;
  bool global_script_api = false;
  std::vector<std::pair<std::string, std::string>> content_security_policy;
  // In the order of the file; each value with its object members sorted.
  std::vector<std::pair<std::string, nlohmann::json>> services;
  std::string front_end_dist;  // relative to the configuration folder
  bool bundle_active = false;
  std::vector<std::string> bundle_icons;  // relative to the configuration folder
  std::string package_name;
  std::string description;
  std::string authors;
};

common::Result<Settings> read_settings(const std::filesystem::path& file);

}  // namespace gen

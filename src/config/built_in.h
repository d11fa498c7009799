// The values of the built-in configuration as the build generated them from
// config/, before start-up assembles them into a config::Config.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/config.h"
#include "config/permissions.h"

namespace config {

struct BuiltIn {
  std::string product_name;
  std::string version;  // parsed as a semantic version during assembly
  std::string identifier;
  bool global_script_api = false;
  // Directive name and its sources joined by single spaces.
  std::vector<std::pair<std::string, std::string>> content_security_policy;
  // Service name and its settings, in the order of config/app.json.
  std::vector<std::pair<std::string, nlohmann::json>> services;
  std::string front_end_dist;
  bool bundle_active = false;
  std::vector<std::string> bundle_icons;
  std::string authors;
  std::string description;
  std::string package_name;
  Icon default_window_icon;
  // The ten core groups, then the four services.
  std::vector<PermissionGroup> catalogue;
  ResolvedPolicy policy;
  // The shell's own global script API first, then those of its services.
  std::vector<std::string_view> global_scripts;
};

// The generated values (the generated source defines this).
BuiltIn built_in();

// Assembles the configuration from the values, in the fixed order: identity,
// security policy, app and bundle settings, services, assets, package
// information, permission authority. Throws std::runtime_error for a version
// that is not a semantic version.
Config assemble(BuiltIn values, std::shared_ptr<const Assets> assets);

}  // namespace config

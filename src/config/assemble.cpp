// Assembling the built-in configuration from the generated values.
#include <stdexcept>

#include "config/built_in.h"

namespace config {

// Moves each generated value into the settings, then sets the assets, package information and
// permission authority. The version text is copied rather than moved, because the parse below and
// its error message still read it.
Config assemble(BuiltIn values, std::shared_ptr<const Assets> assets) {
  Config config;
  Settings& settings = config.settings;
  settings.product_name = std::move(values.product_name);
  settings.version = values.version;
  settings.identifier = std::move(values.identifier);

  for (auto& [directive, sources] : values.content_security_policy)
    settings.content_security_policy.emplace(std::move(directive), std::move(sources));

  settings.global_script_api = values.global_script_api;
  settings.front_end_dist = std::move(values.front_end_dist);
  settings.bundle_active = values.bundle_active;
  settings.bundle_icons = std::move(values.bundle_icons);

  settings.services = std::move(values.services);

  config.assets = std::move(assets);

  // A text such as "1.2" or "01.2.3" does not parse, so assembly stops with std::runtime_error
  // quoting it. The package name reuses the product name, which has already moved into the
  // settings.
  auto version = SemVer::parse(values.version);
  if (!version)
    throw std::runtime_error("the version \"" + values.version + "\" is not a semantic version");
  config.package =
      PackageInfo{settings.product_name, std::move(*version), std::move(values.authors),
                  std::move(values.description), std::move(values.package_name)};

  // The authority compiles every glob pattern of the policy here, once, so later gate lookups only
  // match against the compiled patterns.
  config.authority =
      std::make_shared<PermissionAuthority>(std::move(values.catalogue), std::move(values.policy));

  config.app_icon = std::nullopt;
  config.default_window_icon = values.default_window_icon;
  config.global_scripts = std::move(values.global_scripts);
  return config;
}

}  // namespace config

namespace run {

config::Config inner(std::shared_ptr<const config::Assets> assets) {
  return config::assemble(config::built_in(), std::move(assets));
}

}  // namespace run

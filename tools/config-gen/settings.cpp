// Reading config/app.json.
#include "settings.h"

#include <fstream>

namespace gen {
namespace {

using Json = nlohmann::ordered_json;

// Looks up a member by a path of names and checks its type, so that a typo
// in the file stops the build with the member's name.
struct Reader {
  // Must outlive the Reader, since every lookup walks this referenced document.
  const Json& root;
  // Holds only the first failure: later lookups still run but never overwrite it, so the message
  // names the earliest bad member.
  std::string error;

  // Joins the path with dots for messages, e.g. {"bundle", "active"} gives "bundle.active".
  static std::string dotted(std::initializer_list<const char*> path) {
    std::string name;
    for (const char* part : path) name += (name.empty() ? "" : ".") + std::string(part);
    return name;
  }

  // Walks one member per name; if any step is not an object or lacks the name, it records an error
  // and returns null, so every path looked up here counts as required.
  const Json* find(std::initializer_list<const char*> path) {
    const Json* value = &root;
    for (const char* part : path) {
      if (!value->is_object() || !value->contains(part)) {
        if (error.empty()) error = "app.json lacks \"" + dotted(path) + "\"";
        return nullptr;
      }
      value = &(*value)[part];
    }
    return value;
  }
  // Returns an empty text when the member is missing or not a string, so callers must check error
  // after reading.
  std::string text(std::initializer_list<const char*> path) {
    const Json* value = find(path);
    if (value && value->is_string()) return value->get<std::string>();
    if (value && error.empty()) error = "app.json: \"" + dotted(path) + "\" must be a text";
    return {};
  }
  // Returns false when the member is missing or not a boolean; only the recorded error tells this
  // apart from a real false.
  bool flag(std::initializer_list<const char*> path) {
    const Json* value = find(path);
    if (value && value->is_boolean()) return value->get<bool>();
    if (value && error.empty()) error = "app.json: \"" + dotted(path) + "\" must be true or false";
    return false;
  }
};

}  // namespace

common::Result<Settings> read_settings(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  if (!stream) return common::Error{"cannot read " + file.string()};
  // With exceptions turned off, bad JSON yields a discarded value instead of throwing.
  const auto root = Json::parse(stream, nullptr, false);
  if (root.is_discarded()) return common::Error{file.string() + " is not valid JSON"};

  Reader read{root, {}};
  Settings settings;
  settings.product_name = read.text({"productName"});
  settings.version = read.text({"version"});
  settings.identifier = read.text({"identifier"});
  settings.global_script_api = read.flag({"globalScriptApi"});
  settings.front_end_dist = read.text({"frontEndDist"});
  settings.bundle_active = read.flag({"bundle", "active"});
  settings.package_name = read.text({"package", "name"});
  settings.description = read.text({"package", "description"});
  settings.authors = read.text({"package", "authors"});

  // ordered_json keeps the file's member order, so the policy entries come out in that order.
  if (const Json* policy = read.find({"contentSecurityPolicy"}); policy) {
    for (const auto& [name, sources] : policy->items()) {
      if (!sources.is_string())
        return common::Error{"app.json: the sources of \"" + name + "\" must be one text"};
      settings.content_security_policy.emplace_back(name, sources.get<std::string>());
    }
  }
  if (const Json* services = read.find({"services"}); services) {
    if (!services->is_object()) return common::Error{"app.json: \"services\" must be an object"};
    // Parsed anew as nlohmann::json, whose objects keep their members sorted.
    for (const auto& [name, value] : services->items())
      settings.services.emplace_back(name, nlohmann::json::parse(value.dump()));
  }
  if (const Json* icons = read.find({"bundle", "icons"}); icons) {
    for (const auto& icon : *icons) {
      if (!icon.is_string()) return common::Error{"app.json: \"bundle.icons\" must list texts"};
      settings.bundle_icons.push_back(icon.get<std::string>());
    }
  }
  // Checked only after every read, so a missing or mistyped scalar is reported only if no section
  // check above returned first.
  if (!read.error.empty()) return common::Error{read.error};
  return settings;
}

}  // namespace gen

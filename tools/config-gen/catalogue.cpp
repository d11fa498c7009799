// Reading the catalogue and the grant, and expanding permission sets.
#include "catalogue.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

namespace gen {
namespace {

using Json = nlohmann::ordered_json;

// Opened in binary mode and parsed without exceptions, so an unreadable file and malformed JSON
// both come back as an Error that names the file.
common::Result<Json> read_json(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  if (!stream) return common::Error{"cannot read " + file.string()};
  auto value = Json::parse(stream, nullptr, false);
  if (value.is_discarded()) return common::Error{file.string() + " is not valid JSON"};
  return value;
}

// Lower-case words of letters and digits joined by single "_".
bool valid_command_name(const std::string& name) {
  // Rejecting a trailing "_" here means an underscore is never the last character, so the
  // lookahead at name[i + 1] below always has a next character to read.
  if (name.empty() || name.front() == '_' || name.back() == '_') return false;
  // A leading digit is rejected, so "2fa" fails while "fa2" and "open_file" pass.
  if (name.front() >= '0' && name.front() <= '9') return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (c == '_' && name[i + 1] == '_') return false;
    if (!(c == '_' || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

// The first non-string item fails the whole list, with `what` naming where the list came from.
common::Result<std::vector<std::string>> strings(const Json& value, const std::string& what) {
  if (!value.is_array()) return common::Error{what + " must be a list of texts"};
  std::vector<std::string> result;
  for (const auto& item : value) {
    if (!item.is_string()) return common::Error{what + " must be a list of texts"};
    result.push_back(item.get<std::string>());
  }
  return result;
}

common::Result<Group> read_group(const std::filesystem::path& file) {
  auto json = read_json(file);
  if (!json) return common::Error{json.error()};
  const auto& value = json.value();
  const std::string where = file.filename().string();
  // Only the presence of "kind" is checked here; its value is checked after the name.
  if (!value.is_object() || !value.contains("group") || !value["group"].is_string() ||
      !value.contains("kind") || !value.contains("commands") || !value["commands"].is_object() ||
      !value.contains("sets") || !value["sets"].is_object())
    return common::Error{where + ": needs \"group\", \"kind\", \"commands\" and \"sets\""};

  Group group;
  group.name = value["group"].get<std::string>();
  // The declared name must equal the file name without extension, so "core.json" must hold
  // "group": "core"; permissions are resolved against this name.
  if (group.name != file.stem().string())
    return common::Error{where + ": the group must be named like its file"};
  if (value["kind"] != "core" && value["kind"] != "service")
    return common::Error{where + ": \"kind\" is \"core\" or \"service\""};
  group.service = value["kind"] == "service";

  // ordered_json walks the commands in file order, which keeps Group::commands in that order; the
  // descriptions are not kept.
  for (const auto& [name, description] : value["commands"].items()) {
    if (!valid_command_name(name))
      return common::Error{where + ": \"" + name + "\" is not a command name"};
    group.commands.push_back(name);
  }
  for (const auto& [name, members] : value["sets"].items()) {
    // Keeping set names apart from command names means Expander never has to choose between the
    // two.
    if (std::find(group.commands.begin(), group.commands.end(), name) != group.commands.end())
      return common::Error{where + ": the set \"" + name + "\" is named like a command"};
    auto list = strings(members, where + ": the set \"" + name + "\"");
    if (!list) return common::Error{list.error()};
    group.sets.emplace(name, std::move(list.value()));
  }
  return group;
}

// Expands permissions depth first; `keys` is a std::set, so repeats collapse and the keys stay
// sorted, and `open_sets` is the chain of sets being expanded right now.
struct Expander {
  const std::vector<Group>& catalogue;
  std::set<std::string> keys;
  std::vector<std::string> open_sets;

  common::Result<void> add(const std::string& permission) {
    // The first ":" splits group from name, so "core:a:b" looks for the name "a:b" in group
    // "core".
    const auto colon = permission.find(':');
    if (colon == std::string::npos)
      return common::Error{"\"" + permission + "\" is not of the form <group>:<name>"};
    const auto group_name = permission.substr(0, colon);
    const auto name = permission.substr(colon + 1);
    const auto group = std::find_if(catalogue.begin(), catalogue.end(),
                                    [&](const Group& g) { return g.name == group_name; });
    if (group == catalogue.end()) return common::Error{"unknown permission \"" + permission + "\""};

    if (auto set = group->sets.find(name); set != group->sets.end()) {
      // A set already on the chain means a cycle, direct or through other sets, e.g. a:x lists a:y
      // and a:y lists a:x; without this the recursion would not end.
      if (std::find(open_sets.begin(), open_sets.end(), permission) != open_sets.end())
        return common::Error{"the set \"" + permission + "\" includes itself"};
      open_sets.push_back(permission);
      for (const auto& member : set->second) {
        // A member without ":" belongs to the set's own group: in group "core", "open" becomes
        // "core:open", while "dialog:show" is used as written.
        auto added =
            add(member.find(':') == std::string::npos ? group_name + ":" + member : member);
        if (!added) return added;
      }
      // Popped only on success; on failure the error returns at once and expand() discards the
      // Expander.
      open_sets.pop_back();
      return {};
    }
    if (std::find(group->commands.begin(), group->commands.end(), name) != group->commands.end()) {
      keys.insert(permission);
      return {};
    }
    return common::Error{"unknown permission \"" + permission + "\""};
  }
};

}  // namespace

common::Result<std::vector<Group>> read_catalogue(const std::filesystem::path& folder) {
  std::vector<Group> groups;
  std::error_code error;
  // The error_code form does not throw: a listing failure ends the loop and `error` is checked
  // after it. Files without ".json" are skipped.
  for (const auto& item : std::filesystem::directory_iterator(folder, error)) {
    if (item.path().extension() != ".json") continue;
    auto group = read_group(item.path());
    if (!group) return common::Error{group.error()};
    groups.push_back(std::move(group.value()));
  }
  if (error) return common::Error{"cannot list " + folder.string() + ": " + error.message()};
  std::sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
    // Ranks "core" 0, other core groups 1, services 2, with ties by name, e.g. core, fs, window,
    // then the services dialog, updater.
    const auto rank = [](const Group& g) { return g.service ? 2 : g.name == "core" ? 0 : 1; };
    return std::pair(rank(a), a.name) < std::pair(rank(b), b.name);
  });
  return groups;
}

common::Result<Grant> read_grant(const std::filesystem::path& file) {
  auto json = read_json(file);
  if (!json) return common::Error{json.error()};
  const auto& value = json.value();
  if (!value.is_object()) return common::Error{file.string() + " must hold an object"};
  Grant grant;
  const std::pair<const char*, std::vector<std::string>*> fields[] = {
      {"windows", &grant.windows},
      {"webviews", &grant.webviews},
      {"remote", &grant.remote},
      {"permissions", &grant.permissions}};
  for (const auto& [name, target] : fields) {
    // A missing member counts as an empty list, so a grant of {} is valid and grants nothing.
    auto list = strings(value.contains(name) ? value[name] : Json::array(),
                        file.filename().string() + ": \"" + name + "\"");
    if (!list) return common::Error{list.error()};
    *target = std::move(list.value());
  }
  return grant;
}

common::Result<std::vector<std::string>> expand(const std::vector<Group>& catalogue,
                                                const std::vector<std::string>& permissions) {
  Expander expander{catalogue, {}, {}};
  for (const auto& permission : permissions) {
    auto added = expander.add(permission);
    if (!added) return common::Error{added.error()};
  }
  // The std::set yields the keys sorted and each once, whatever the order or repeats in the grant.
  return std::vector<std::string>(expander.keys.begin(), expander.keys.end());
}

}  // namespace gen

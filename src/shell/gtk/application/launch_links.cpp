// Launch arguments that are app links, and the line for each one that is not.
#include "shell/gtk/application/launch_links.h"

#include <algorithm>

#include "url/url.h"

namespace shell::gtk {
namespace {

std::string ascii_lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// "a tolva: link" or "a tolva: or other: link", for the line about an
// ignored argument.
std::string kind_of_link(const std::vector<std::string>& schemes) {
  if (schemes.empty()) return "an app link";
  std::string names;
  for (const auto& scheme : schemes) {
    if (!names.empty()) names += " or ";
    names += scheme + ":";
  }
  return "a " + names + " link";
}

}  // namespace

std::vector<std::string> app_link_schemes(const config::Settings& settings) {
  std::vector<std::string> schemes;
  for (const auto& [name, value] : settings.services) {
    if (name != "deep-link" || !value.is_object()) continue;
    const auto desktop = value.find("desktop");
    if (desktop == value.end() || !desktop->is_object()) continue;
    const auto listed = desktop->find("schemes");
    if (listed == desktop->end() || !listed->is_array()) continue;
    for (const auto& scheme : *listed)
      if (scheme.is_string()) schemes.push_back(ascii_lower(scheme.get<std::string>()));
  }
  return schemes;
}

std::vector<std::string> launch_links(const std::vector<std::string>& arguments,
                                      const std::vector<std::string>& schemes,
                                      const std::function<void(const std::string& line)>& ignored) {
  std::vector<std::string> links;
  for (const auto& argument : arguments) {
    // The parser gives the scheme in lower case, as the schemes are.
    const auto address = url::parse(argument);
    if (address && std::find(schemes.begin(), schemes.end(), address->scheme()) != schemes.end()) {
      links.push_back(argument);
    } else if (ignored) {
      ignored("Ignoring \"" + argument + "\", which is not " + kind_of_link(schemes));
    }
  }
  return links;
}

}  // namespace shell::gtk

// Serving a packaged file under the local origin: the request-path rules,
// the fallbacks, the content type and the Content-Security-Policy header of
// HTML files.
#include <algorithm>
#include <map>
#include <sstream>

#include "config/config.h"
#include "config/text.h"

namespace config {
namespace {

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::string content_type(std::string_view key) {
  static constexpr std::pair<std::string_view, std::string_view> kinds[] = {
      {".html", "text/html"},
      {".js", "text/javascript"},
      {".css", "text/css"},
      {".png", "image/png"},
  };
  for (const auto& [suffix, type] : kinds)
    if (ends_with(key, suffix)) return std::string(type);
  return "application/octet-stream";
}

std::vector<std::string> split_sources(std::string_view sources) {
  std::vector<std::string> result;
  std::istringstream stream{std::string(sources)};
  for (std::string source; stream >> source;) result.push_back(source);
  return result;
}

// Adds "'self'" (unless present) and the hashes to one directive, creating
// it when it is missing. Without hashes the directive stays as configured.
void add_hashes(std::map<std::string, std::vector<std::string>>& policy, const std::string& name,
                const std::vector<std::string>& hashes) {
  if (hashes.empty()) return;
  auto& sources = policy[name];
  if (std::find(sources.begin(), sources.end(), "'self'") == sources.end())
    sources.push_back("'self'");
  sources.insert(sources.end(), hashes.begin(), hashes.end());
}

// The header value: "name sources" per directive, joined by "; ". The
// directives come in name order; browsers give the order no meaning.
std::string policy_header(const Config& config, std::string_view key) {
  std::map<std::string, std::vector<std::string>> policy;
  for (const auto& [name, sources] : config.settings.content_security_policy)
    policy[name] = split_sources(sources);
  add_hashes(policy, "script-src", config.assets->script_hashes(key));
  add_hashes(policy, "style-src", config.assets->style_hashes(key));

  std::string header;
  for (const auto& [name, sources] : policy) {
    if (!header.empty()) header += "; ";
    header += name;
    for (const auto& source : sources) header += " " + source;
  }
  return header;
}

}  // namespace

std::string request_file_path(std::string_view request_path) {
  if (!request_path.empty() && request_path.back() == '/') request_path.remove_suffix(1);
  auto path = percent_decode_utf8(request_path);
  if (!path.empty() && path.front() == '/') path.erase(0, 1);
  return path.empty() ? "index.html" : path;
}

std::optional<Served> serve(const Config& config, std::string_view request_path) {
  if (!config.assets) return std::nullopt;
  const auto path = request_file_path(request_path);
  const std::string candidates[] = {"/" + path, "/" + path + ".html", "/" + path + "/index.html",
                                    "/index.html"};
  for (const auto& key : candidates) {
    auto body = config.assets->get(key);
    if (!body) continue;
    Served served{key, std::move(*body), content_type(key), std::nullopt};
    if (ends_with(key, ".html") && !config.settings.content_security_policy.empty())
      served.content_security_policy = policy_header(config, key);
    return served;
  }
  return std::nullopt;
}

}  // namespace config

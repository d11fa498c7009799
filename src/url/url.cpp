// Serialisation of a parsed URL, its getters, its origin, and the fragment
// setter.
#include "url/url.h"

#include <string>

#include "url/code_points.h"
#include "url/path_rules.h"
#include "url/percent_encoding.h"

namespace url {

std::string Origin::serialize() const {
  // An opaque origin serialises as "null" whatever its other fields hold.
  if (opaque) return "null";
  std::string out = scheme + "://" + host.serialized;
  if (port) out += ":" + std::to_string(*port);
  return out;
}

bool same_origin(const Origin& a, const Origin& b) {
  if (a.opaque || b.opaque) return false;
  return a.scheme == b.scheme && a.host == b.host && a.port == b.port;
}

std::string Url::href() const {
  std::string out = scheme_;
  out.push_back(':');
  if (host_) {
    out += "//";
    // The "@" appears only when there is userinfo, and the ":" only with a password.
    if (!username_.empty() || !password_.empty()) {
      out += username_;
      if (!password_.empty()) out += ":" + password_;
      out.push_back('@');
    }
    out += host_with_port();
  } else if (!opaque_path_ && path_.size() > 1 && path_[0].empty()) {
    // Without "/." the path "//x" would read back as a host.
    out += "/.";
  }
  out += pathname();
  if (query_) out += "?" + *query_;
  if (fragment_) out += "#" + *fragment_;
  return out;
}

std::string Url::hostname() const { return host_ ? host_->serialized : std::string(); }

std::string Url::host_with_port() const {
  if (!host_) return {};
  if (!port_) return host_->serialized;
  return host_->serialized + ":" + std::to_string(*port_);
}

std::string Url::pathname() const {
  if (opaque_path_) return *opaque_path_;
  std::string out;
  for (const std::string& segment : path_) {
    out.push_back('/');
    out += segment;
  }
  return out;
}

std::string Url::search() const {
  // An empty query or fragment serialises as "?" or "#" in href, but its getter gives "".
  if (!query_ || query_->empty()) return {};
  return "?" + *query_;
}

std::string Url::hash() const {
  if (!fragment_ || fragment_->empty()) return {};
  return "#" + *fragment_;
}

bool Url::is_special() const { return detail::is_special_scheme(scheme_); }

Origin Url::origin() const {
  if (scheme_ == "blob") {
    // A blob URL made by a web page carries that page's URL as its path.
    const std::optional<Url> inner = parse(pathname());
    if (inner && (inner->scheme_ == "http" || inner->scheme_ == "https")) return inner->origin();
    return Origin{};
  }
  if (scheme_ == "http" || scheme_ == "https" || scheme_ == "ws" || scheme_ == "wss" ||
      scheme_ == "ftp") {
    // Special schemes other than file always get a tuple origin.
    return Origin{false, scheme_, host_.value_or(Host{}), port_};
  }
  // File and non-special schemes get an opaque origin, so same_origin is false even between two of
  // them.
  return Origin{};
}

void Url::set_fragment(std::string_view input) {
  // storage keeps the prepared text alive, because text may view it.
  std::string storage;
  const std::string_view text = detail::prepare_input(input, storage);
  fragment_.emplace();
  append_percent_encoded(*fragment_, text, kFragmentSet);
}

}  // namespace url

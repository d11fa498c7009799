// The fields of a parsed URL the way the URL API of a web page shows them
// (href, origin, protocol, username, password, host, hostname, port,
// pathname, search, hash), for the conformance test and the dump tool that
// is compared with node's URL.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "url/url.h"

namespace url_testing {

inline nlohmann::json url_fields(const url::Url& parsed) {
  const std::optional<std::uint16_t> port = parsed.port();
  return nlohmann::json{
      {"href", parsed.href()},         {"origin", parsed.origin().serialize()},
      {"protocol", parsed.protocol()}, {"username", parsed.username()},
      {"password", parsed.password()}, {"host", parsed.host_with_port()},
      {"hostname", parsed.hostname()}, {"port", port ? std::to_string(*port) : std::string()},
      {"pathname", parsed.pathname()}, {"search", parsed.search()},
      {"hash", parsed.hash()},
  };
}

// Parses the input against the base the way `new URL(input, base)` does: a
// base that does not parse makes the whole call fail.
inline std::optional<url::Url> parse_with_base(const std::string& input,
                                               const std::optional<std::string>& base) {
  if (!base) return url::parse(input);
  const std::optional<url::Url> parsed_base = url::parse(*base);
  if (!parsed_base) return std::nullopt;
  return url::parse(input, &*parsed_base);
}

}  // namespace url_testing

// A cookie as the app hands it to a webview's cookie store.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace common {

enum class SameSite { none, lax, strict };

struct Cookie {
  std::string name;
  std::string value;
  std::string domain;
  std::string path = "/";
  std::optional<std::int64_t> max_age;  // seconds; absent: a session cookie
  bool secure = false;
  bool http_only = false;
  SameSite same_site = SameSite::lax;

  friend bool operator==(const Cookie&, const Cookie&) = default;
};

}  // namespace common

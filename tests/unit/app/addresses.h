// Addresses and failed loads as the tests of the app core write them.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "shell/shell.h"
#include "url/url.h"

namespace app_test {

inline url::Url parse(const std::string& text) {
  auto parsed = url::parse(text);
  if (!parsed) throw std::invalid_argument("test address does not parse: " + text);
  return *parsed;
}

// A failure with nothing but its address and kind.
inline shell::LoadFailure failure_at(const std::string& address, shell::LoadError error) {
  return shell::LoadFailure{parse(address), error, {}, std::nullopt};
}

}  // namespace app_test

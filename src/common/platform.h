// The platform word the app tells its pages and installation servers.
#pragma once

#include <string_view>

namespace common {

inline constexpr std::string_view PLATFORM = "linux";

}  // namespace common

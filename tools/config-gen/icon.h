// The default window icon: a PNG file decoded at build time to raw pixels.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "common/result.h"

namespace gen {

struct Pixels {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;  // rows from top to bottom, 4 bytes a pixel
};

// Decodes the image; an image without alpha gets an opaque alpha channel.
common::Result<Pixels> decode_rgba(const std::filesystem::path& file);

}  // namespace gen

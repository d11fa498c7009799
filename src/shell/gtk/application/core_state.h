// What the core modules keep between calls: event listeners of the pages
// and the image resources they hold by id. Used on the main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace shell::gtk::core {

struct Listener {
  std::uint64_t id = 0;
  std::string event;
  std::string window;  // the label of the window whose page listens
  std::uint64_t handler = 0;
};

struct Image {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;
};

struct CoreState {
  std::uint64_t next_id = 1;
  std::vector<Listener> listeners;
  std::map<std::uint64_t, Image> images;
};

}  // namespace shell::gtk::core

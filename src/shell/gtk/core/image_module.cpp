// The core modules "image" and "resources": images made from raw RGBA
// pixels, from the bytes of an image file or from a file on disk, held by id
// until the page closes the resource.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include "shell/gtk/application/app_core.h"
#include "shell/gtk/core/core_commands.h"

namespace shell::gtk::core {
namespace {

// The pixbuf is only read, not owned. Adding an alpha channel gives four bytes per pixel whether
// or not the source had one; rows are copied without their padding, so for width 3 each row adds
// 12 bytes even when the stride is 16, and the result holds width × height × 4 bytes.
Result<Image> from_pixbuf(GdkPixbuf* decoded) {
  // Only 8 bits per sample give one byte for each channel.
  if (!decoded || gdk_pixbuf_get_bits_per_sample(decoded) != 8)
    return Error{"unsupported image format"};
  auto pixbuf = GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_add_alpha(decoded, FALSE, 0, 0, 0));
  Image image;
  image.width = static_cast<std::uint32_t>(gdk_pixbuf_get_width(pixbuf.get()));
  image.height = static_cast<std::uint32_t>(gdk_pixbuf_get_height(pixbuf.get()));
  const int stride = gdk_pixbuf_get_rowstride(pixbuf.get());
  const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf.get());
  for (std::uint32_t row = 0; row < image.height; ++row) {
    const guint8* start = pixels + static_cast<std::size_t>(row) * stride;
    image.rgba.insert(image.rgba.end(), start, start + image.width * 4);
  }
  return image;
}

Result<Image> decode_bytes(const std::vector<std::uint8_t>& bytes) {
  auto loader = GObjectPtr<GdkPixbufLoader>::adopt(gdk_pixbuf_loader_new());
  // Closing the loader finishes decoding; a failed write skips the close, and both failures give
  // the decoding error.
  ErrorSlot error;
  if (!gdk_pixbuf_loader_write(loader.get(), bytes.data(), bytes.size(), error.out()) ||
      !gdk_pixbuf_loader_close(loader.get(), error.out()))
    return Error{std::string("cannot decode the image: ") + error.message()};
  // The loader still owns the pixbuf, so it is copied out here before the loader is released.
  return from_pixbuf(gdk_pixbuf_loader_get_pixbuf(loader.get()));
}

Result<Image> decode_file(const std::string& path) {
  ErrorSlot error;
  // The new pixbuf is owned here and released after from_pixbuf has copied it.
  auto pixbuf = GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new_from_file(path.c_str(), error.out()));
  if (!pixbuf) return Error{std::string("cannot read the image: ") + error.message()};
  return from_pixbuf(pixbuf.get());
}

Result<std::vector<std::uint8_t>> bytes_arg(const Args& args, const char* name) {
  // Raw bytes are used whole, whatever member name is asked for.
  if (const auto* raw = std::get_if<std::vector<std::uint8_t>>(&args)) return *raw;
  const Json& json = std::get<Json>(args);
  auto found = json.is_object() ? json.find(name) : json.end();
  const Error invalid{std::string("missing or invalid argument \"") + name +
                      "\": expected a list of bytes"};
  if (found == json.end() || !found->is_array()) return invalid;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(found->size());
  for (const auto& byte : *found) {
    // Each entry must be an integer from 0 to 255: [0, 255, 256] fails at 256.
    if (!byte.is_number_unsigned() || byte.get<std::uint64_t>() > 255) return invalid;
    bytes.push_back(static_cast<std::uint8_t>(byte.get<std::uint64_t>()));
  }
  return bytes;
}

Answer keep(CoreState& state, Result<Image> image) {
  if (!image) return Result<Json>(Error{image.error()});
  // The counter is shared with the event listener ids, so each id names one entry in the state.
  const std::uint64_t id = state.next_id++;
  state.images[id] = std::move(image.value());
  return Result<Json>(id);
}

Result<Image> from_pixels(const Args& args) {
  auto rgba = bytes_arg(args, "rgba");
  if (!rgba) return Error{rgba.error()};
  // Raw bytes carry no width or height, so the checks below report those as missing.
  const Json& json = std::holds_alternative<Json>(args) ? std::get<Json>(args) : Json::object();
  auto width = number_arg(json, "width");
  auto height = number_arg(json, "height");
  if (!width) return Error{width.error()};
  if (!height) return Error{height.error()};
  // A 2 × 3 image needs exactly 24 bytes.
  if (rgba.value().size() != width.value() * height.value() * 4)
    return Error{"the pixels do not match the width and height"};
  return Image{static_cast<std::uint32_t>(width.value()),
               static_cast<std::uint32_t>(height.value()), std::move(rgba.value())};
}

}  // namespace

Answer image_command(AppCore& app, const std::string& command, const Args& args) {
  CoreState& state = app.core_state();
  if (command == "new") return keep(state, from_pixels(args));
  if (command == "from_bytes") {
    auto bytes = bytes_arg(args, "bytes");
    if (!bytes) return Result<Json>(Error{bytes.error()});
    return keep(state, decode_bytes(bytes.value()));
  }
  if (command == "from_path") {
    const Json& json = std::holds_alternative<Json>(args) ? std::get<Json>(args) : Json::object();
    auto path = string_arg(json, "path");
    if (!path) return Result<Json>(Error{path.error()});
    return keep(state, decode_file(path.value()));
  }
  // Each remaining command works on an existing image named by "rid".
  if (command != "rgba" && command != "size" && command != "close") return std::nullopt;

  const Json& json = std::holds_alternative<Json>(args) ? std::get<Json>(args) : Json::object();
  auto id = number_arg(json, "rid");
  if (!id) return Result<Json>(Error{id.error()});
  auto found = state.images.find(id.value());
  // Closing an unknown or already closed id still succeeds.
  if (command == "close") {
    if (found != state.images.end()) state.images.erase(found);
    return Result<Json>(nullptr);
  }
  if (found == state.images.end()) return Result<Json>(Error{"no image with this id"});
  if (command == "size")
    return Result<Json>(Json{{"width", found->second.width}, {"height", found->second.height}});
  // The pixels go back as a JSON array of numbers, four per pixel, row by row.
  return Result<Json>(Json(found->second.rgba));
}

}  // namespace shell::gtk::core

// Decoding the window icon with gdk-pixbuf.
#include "icon.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <memory>

namespace gen {

common::Result<Pixels> decode_rgba(const std::filesystem::path& file) {
  // Each PixbufPtr drops its reference with g_object_unref when it leaves scope, on every return
  // path.
  const auto unref = [](GdkPixbuf* pixbuf) { g_object_unref(pixbuf); };
  using PixbufPtr = std::unique_ptr<GdkPixbuf, decltype(unref)>;

  GError* error = nullptr;
  PixbufPtr loaded(gdk_pixbuf_new_from_file(file.c_str(), &error), unref);
  if (!loaded) {
    // The message is copied before g_clear_error frees the GError it belongs to.
    std::string message = error ? error->message : "unknown error";
    g_clear_error(&error);
    return common::Error{"cannot decode " + file.string() + ": " + message};
  }
  // Always a new reference, with four channels of 8 bits.
  PixbufPtr pixbuf(gdk_pixbuf_add_alpha(loaded.get(), FALSE, 0, 0, 0), unref);
  // These checks guarantee the four bytes per pixel that the row copy below assumes.
  if (!pixbuf || gdk_pixbuf_get_bits_per_sample(pixbuf.get()) != 8 ||
      gdk_pixbuf_get_n_channels(pixbuf.get()) != 4)
    return common::Error{file.string() + " cannot be turned into 8-bit RGBA"};

  Pixels pixels;
  // gdk_pixbuf_add_alpha keeps the loaded image's width and height.
  pixels.width = static_cast<std::uint32_t>(gdk_pixbuf_get_width(pixbuf.get()));
  pixels.height = static_cast<std::uint32_t>(gdk_pixbuf_get_height(pixbuf.get()));
  const auto stride = static_cast<std::size_t>(gdk_pixbuf_get_rowstride(pixbuf.get()));
  const guint8* data = gdk_pixbuf_read_pixels(pixbuf.get());
  // Rows may be padded; copy only the pixels of each.
  for (std::uint32_t row = 0; row < pixels.height; ++row) {
    // For a 32-pixel-wide icon, 128 bytes are copied from each row start, whatever the stride.
    const guint8* start = data + row * stride;
    pixels.rgba.insert(pixels.rgba.end(), start, start + pixels.width * 4);
  }
  return pixels;
}

}  // namespace gen

// Reading a value of the settings portal's color-scheme key.
#include "shell/gtk/desktop/color_scheme.h"

namespace shell::gtk {
namespace {

constexpr guint32 PREFER_DARK = 1;
constexpr guint32 PREFER_LIGHT = 2;

}  // namespace

std::optional<bool> dark_preference(GVariant* value) {
  if (!value) return std::nullopt;
  // Takes its own reference so that every step can drop one the same way. Each pass swaps it for
  // the next wrapped value: a variant holding a variant holding uint32 1 ends at uint32 1.
  GVariant* inner = g_variant_ref(value);
  while (g_variant_is_of_type(inner, G_VARIANT_TYPE_VARIANT)) {
    GVariant* next = g_variant_get_variant(inner);
    g_variant_unref(inner);
    inner = next;
  }
  std::optional<bool> dark;
  // Only a uint32 counts. 0, 3 or any other type leave `dark` empty.
  if (g_variant_is_of_type(inner, G_VARIANT_TYPE_UINT32)) {
    const guint32 scheme = g_variant_get_uint32(inner);
    if (scheme == PREFER_DARK) dark = true;
    if (scheme == PREFER_LIGHT) dark = false;
  }
  g_variant_unref(inner);
  return dark;
}

}  // namespace shell::gtk

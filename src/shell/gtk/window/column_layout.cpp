// The column layout as a GtkLayoutManager subclass.
#include "shell/gtk/window/column_layout.h"

#include <algorithm>

namespace shell::gtk {
namespace {

// Instance data: the column's largest width and the least margin at each side, both in pixels.
struct ColumnLayout {
  GtkLayoutManager parent_instance;
  int max_width;
  int side;
};

struct ColumnLayoutClass {
  GtkLayoutManagerClass parent_class;
};

// Defines the GType and the parent class pointer. The type declares no properties, so
// column_layout_new sets the fields directly after construction.
G_DEFINE_TYPE(ColumnLayout, column_layout, GTK_TYPE_LAYOUT_MANAGER)

ColumnLayout* self_of(GtkLayoutManager* manager) {
  return G_TYPE_CHECK_INSTANCE_CAST(manager, column_layout_get_type(), ColumnLayout);
}

// The widget's child, when it takes part in the layout.
GtkWidget* laid_out_child(GtkWidget* widget) {
  // Only the first child is laid out. A child that GTK says should not take part in layout, such
  // as a hidden one, counts as none.
  GtkWidget* child = gtk_widget_get_first_child(widget);
  return child && gtk_widget_should_layout(child) ? child : nullptr;
}

int minimum_width(GtkWidget* child) {
  int minimum = 0;
  gtk_widget_measure(child, GTK_ORIENTATION_HORIZONTAL, -1, &minimum, nullptr, nullptr, nullptr);
  return minimum;
}

// The width the child gets out of the width the widget has.
int child_width(const ColumnLayout& layout, int width, int child_minimum) {
  // The child gets the room between the margins, up to max_width, but never less than its minimum.
  // With max 488 and side 16, width 400 gives 368 and width 1000 gives 488, while a child needing
  // 400 gets 400 even at width 300.
  return std::max(child_minimum, std::min(layout.max_width, width - 2 * layout.side));
}

void measure(GtkLayoutManager* manager, GtkWidget* widget, GtkOrientation orientation,
             int for_size, int* minimum, int* natural, int* minimum_baseline,
             int* natural_baseline) {
  // Without a laid-out child the widget asks for no size and reports no baseline.
  const ColumnLayout& layout = *self_of(manager);
  *minimum = *natural = 0;
  *minimum_baseline = *natural_baseline = -1;
  GtkWidget* child = laid_out_child(widget);
  if (!child) return;
  const int child_minimum_width = minimum_width(child);
  // Horizontally the minimum is the child's minimum plus both margins. The natural width is the
  // full column plus margins, e.g. 488 + 2 × 16 = 520.
  if (orientation == GTK_ORIENTATION_HORIZONTAL) {
    *minimum = child_minimum_width + 2 * layout.side;
    *natural = std::max(*minimum, layout.max_width + 2 * layout.side);
    return;
  }
  // The request mode is height-for-width, so the height is measured for the width the child will
  // actually get. When no width is given, the column's full width is assumed.
  const int width =
      for_size < 0 ? layout.max_width : child_width(layout, for_size, child_minimum_width);
  gtk_widget_measure(child, GTK_ORIENTATION_VERTICAL, width, minimum, natural, nullptr, nullptr);
}

void allocate(GtkLayoutManager* manager, GtkWidget* widget, int width, int height, int) {
  const ColumnLayout& layout = *self_of(manager);
  GtkWidget* child = laid_out_child(widget);
  if (!child) return;
  const int inner = child_width(layout, width, minimum_width(child));
  // The child is centred: at width 1000 with inner 488, x is 256. When the child's minimum exceeds
  // the width, x is held at 0 so the child overflows to the right only.
  GtkAllocation box = {std::max(0, (width - inner) / 2), 0, inner, height};
  gtk_widget_size_allocate(child, &box, -1);
}

GtkSizeRequestMode request_mode(GtkLayoutManager*, GtkWidget*) {
  return GTK_SIZE_REQUEST_HEIGHT_FOR_WIDTH;
}

void column_layout_class_init(ColumnLayoutClass* type) {
  auto* manager = GTK_LAYOUT_MANAGER_CLASS(type);
  manager->measure = measure;
  manager->allocate = allocate;
  manager->get_request_mode = request_mode;
}

// The fields stay zero until column_layout_new sets them.
void column_layout_init(ColumnLayout* layout) {
  layout->max_width = 0;
  layout->side = 0;
}

}  // namespace

GtkLayoutManager* column_layout_new(int max_width, int side) {
  auto* layout = static_cast<ColumnLayout*>(g_object_new(column_layout_get_type(), nullptr));
  layout->max_width = max_width;
  layout->side = side;
  return GTK_LAYOUT_MANAGER(layout);
}

}  // namespace shell::gtk

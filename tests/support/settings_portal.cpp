// A stand-in for the desktop's settings portal on a test's session bus: it
// owns org.freedesktop.portal.Desktop and answers the Settings interface with
// one value, org.freedesktop.appearance color-scheme (0 no preference,
// 1 prefer dark, 2 prefer light). It prints "ready" once the name is owned;
// each number it then reads on standard input becomes the new value and is
// announced with SettingChanged, followed by the line "changed N". It ends
// when standard input closes.
#include <gio/gio.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* BUS_NAME = "org.freedesktop.portal.Desktop";
constexpr const char* OBJECT_PATH = "/org/freedesktop/portal/desktop";
constexpr const char* INTERFACE = "org.freedesktop.portal.Settings";
constexpr const char* NAMESPACE = "org.freedesktop.appearance";
constexpr const char* KEY = "color-scheme";

constexpr const char* INTROSPECTION = R"(<node>
  <interface name="org.freedesktop.portal.Settings">
    <method name="ReadAll">
      <arg type="as" name="namespaces" direction="in"/>
      <arg type="a{sa{sv}}" name="value" direction="out"/>
    </method>
    <method name="Read">
      <arg type="s" name="namespace" direction="in"/>
      <arg type="s" name="key" direction="in"/>
      <arg type="v" name="value" direction="out"/>
    </method>
    <method name="ReadOne">
      <arg type="s" name="namespace" direction="in"/>
      <arg type="s" name="key" direction="in"/>
      <arg type="v" name="value" direction="out"/>
    </method>
    <signal name="SettingChanged">
      <arg type="s" name="namespace"/>
      <arg type="s" name="key"/>
      <arg type="v" name="value"/>
    </signal>
    <property name="version" type="u" access="read"/>
  </interface>
</node>)";

// color_scheme is the one value that every read returns. It comes from argv[1] at start and is
// replaced by each number read on standard input.
struct Portal {
  GMainLoop* loop = nullptr;
  GDBusConnection* connection = nullptr;
  guint32 color_scheme = 0;
};

// Whether a namespace pattern of ReadAll ("" for all, a trailing "*" for a
// prefix) takes in the appearance namespace.
bool selects_appearance(const char* pattern) {
  // With a trailing star, only the part before it must be a prefix of the namespace.
  // "org.freedesktop.*" compares its first 16 characters and matches, and a lone "*" compares none
  // and matches.
  const std::size_t length = std::strlen(pattern);
  if (length == 0) return true;
  if (pattern[length - 1] == '*') return std::strncmp(pattern, NAMESPACE, length - 1) == 0;
  return std::strcmp(pattern, NAMESPACE) == 0;
}

// An empty pattern list selects everything. The reply holds the appearance namespace with its one
// key when any pattern selects it; otherwise it is an empty dictionary.
GVariant* read_all(const Portal& portal, GVariant* parameters) {
  GVariantIter* patterns = nullptr;
  g_variant_get(parameters, "(as)", &patterns);
  bool selected = g_variant_iter_n_children(patterns) == 0;
  const char* pattern = nullptr;
  while (g_variant_iter_next(patterns, "&s", &pattern))
    selected = selected || selects_appearance(pattern);
  g_variant_iter_free(patterns);

  GVariantBuilder all;
  g_variant_builder_init(&all, G_VARIANT_TYPE("a{sa{sv}}"));
  if (selected) {
    GVariantBuilder keys;
    g_variant_builder_init(&keys, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&keys, "{sv}", KEY, g_variant_new_uint32(portal.color_scheme));
    // Passing &keys to the outer builder ends the inner builder and adds the finished dictionary
    // as the namespace's value.
    g_variant_builder_add(&all, "{sa{sv}}", NAMESPACE, &keys);
  }
  return g_variant_new("(a{sa{sv}})", &all);
}

void on_method(GDBusConnection*, const char*, const char*, const char*, const char* method,
               GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
  auto& portal = *static_cast<Portal*>(data);
  if (std::strcmp(method, "ReadAll") == 0) {
    g_dbus_method_invocation_return_value(invocation, read_all(portal, parameters));
    return;
  }
  const char* name_space = nullptr;
  const char* key = nullptr;
  g_variant_get(parameters, "(&s&s)", &name_space, &key);
  // Read and ReadOne share the same parameters. Anything other than appearance/color-scheme
  // answers with the NotFound error.
  if (std::strcmp(name_space, NAMESPACE) != 0 || std::strcmp(key, KEY) != 0) {
    g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.portal.Error.NotFound",
                                               "Requested setting not found");
    return;
  }
  GVariant* value = g_variant_new_uint32(portal.color_scheme);
  // Read, the first version's method, wraps the value in one variant more.
  if (std::strcmp(method, "Read") == 0) value = g_variant_new_variant(value);
  g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
}

// version is the only declared property, so the getter answers 2 without looking at the property
// name.
GVariant* on_property(GDBusConnection*, const char*, const char*, const char*, const char*,
                      GError**, gpointer) {
  return g_variant_new_uint32(2);
}

// One number per line on standard input switches the value.
gboolean on_input(GIOChannel* channel, GIOCondition, gpointer data) {
  auto& portal = *static_cast<Portal*>(data);
  char* line = nullptr;
  const GIOStatus status = g_io_channel_read_line(channel, &line, nullptr, nullptr, nullptr);
  if (status == G_IO_STATUS_EOF || status == G_IO_STATUS_ERROR) {
    g_main_loop_quit(portal.loop);
    return G_SOURCE_REMOVE;
  }
  if (line && *g_strstrip(line)) {
    // strtoul reads base 10, and text that is not a number gives 0. No range check is made, so "5"
    // is stored and announced as well. For example, "1" sets 1, emits SettingChanged(appearance,
    // color-scheme, uint32 1) and prints "changed 1".
    portal.color_scheme = static_cast<guint32>(std::strtoul(line, nullptr, 10));
    g_dbus_connection_emit_signal(
        portal.connection, nullptr, OBJECT_PATH, INTERFACE, "SettingChanged",
        g_variant_new("(ssv)", NAMESPACE, KEY, g_variant_new_uint32(portal.color_scheme)), nullptr);
    // The flush puts the signal on the bus before "changed N" is printed, so a test that waits for
    // that line can expect the signal to follow.
    g_dbus_connection_flush_sync(portal.connection, nullptr, nullptr);
    std::printf("changed %u\n", portal.color_scheme);
    std::fflush(stdout);
  }
  g_free(line);
  return G_SOURCE_CONTINUE;
}

void on_name_acquired(GDBusConnection*, const char*, gpointer) {
  std::printf("ready\n");
  std::fflush(stdout);
}

void on_name_lost(GDBusConnection*, const char* name, gpointer data) {
  std::fprintf(stderr, "settings portal: could not own %s\n", name);
  g_main_loop_quit(static_cast<Portal*>(data)->loop);
}

}  // namespace

int main(int argc, char** argv) {
  Portal portal;
  // An optional first argument sets the starting value, parsed the same way as input lines.
  if (argc > 1) portal.color_scheme = static_cast<guint32>(std::strtoul(argv[1], nullptr, 10));
  GError* error = nullptr;
  portal.connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!portal.connection) {
    std::fprintf(stderr, "settings portal: %s\n", error->message);
    return 1;
  }
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(INTROSPECTION, nullptr);
  static const GDBusInterfaceVTable vtable = {on_method, on_property, nullptr, {}};
  g_dbus_connection_register_object(portal.connection, OBJECT_PATH, node->interfaces[0], &vtable,
                                    &portal, nullptr, nullptr);
  portal.loop = g_main_loop_new(nullptr, FALSE);
  g_bus_own_name_on_connection(portal.connection, BUS_NAME, G_BUS_NAME_OWNER_FLAGS_NONE,
                               on_name_acquired, on_name_lost, &portal, nullptr);
  GIOChannel* input = g_io_channel_unix_new(0);
  g_io_add_watch(input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), on_input,
                 &portal);
  g_main_loop_run(portal.loop);
  g_io_channel_unref(input);
  g_dbus_node_info_unref(node);
  g_object_unref(portal.connection);
  return 0;
}

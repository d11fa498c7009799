// A stand-in for the desktop's file manager on a test's session bus: it owns
// org.freedesktop.FileManager1 and answers ShowItems, printing one line
// "show" followed by the items' addresses, separated by spaces. It prints
// "ready" once the name is owned and ends when standard input closes.
#include <gio/gio.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char* BUS_NAME = "org.freedesktop.FileManager1";
constexpr const char* OBJECT_PATH = "/org/freedesktop/FileManager1";

// Every declared method takes an array of URIs and a startup id. This lets on_method unpack all
// three calls with one format.
constexpr const char* INTROSPECTION = R"(<node>
  <interface name="org.freedesktop.FileManager1">
    <method name="ShowFolders">
      <arg type="as" name="URIs" direction="in"/>
      <arg type="s" name="StartupId" direction="in"/>
    </method>
    <method name="ShowItems">
      <arg type="as" name="URIs" direction="in"/>
      <arg type="s" name="StartupId" direction="in"/>
    </method>
    <method name="ShowItemProperties">
      <arg type="as" name="URIs" direction="in"/>
      <arg type="s" name="StartupId" direction="in"/>
    </method>
  </interface>
</node>)";

void on_method(GDBusConnection*, const char*, const char*, const char*, const char* method,
               GVariant* parameters, GDBusMethodInvocation* invocation, gpointer) {
  GVariantIter* uris = nullptr;
  const char* startup_id = nullptr;
  g_variant_get(parameters, "(as&s)", &uris, &startup_id);
  std::string line = std::strcmp(method, "ShowItems") == 0 ? "show" : method;
  const char* uri = nullptr;
  while (g_variant_iter_next(uris, "&s", &uri)) line += std::string(" ") + uri;
  g_variant_iter_free(uris);
  std::printf("%s\n", line.c_str());
  // Standard output is usually a pipe to the test, and pipes are buffered. Without the flush, a
  // waiting test would not see the line.
  std::fflush(stdout);
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

// The bytes read are thrown away. The watch exists only to notice end of input or an error, and
// then it quits the main loop so main can release its objects.
gboolean on_input(GIOChannel* channel, GIOCondition, gpointer loop) {
  char buffer[256];
  gsize read = 0;
  const GIOStatus status = g_io_channel_read_chars(channel, buffer, sizeof buffer, &read, nullptr);
  if (status == G_IO_STATUS_EOF || status == G_IO_STATUS_ERROR) {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_REMOVE;
  }
  return G_SOURCE_CONTINUE;
}

// A test that waits for "ready" knows that calls to the bus name now reach this process.
void on_name_acquired(GDBusConnection*, const char*, gpointer) {
  std::printf("ready\n");
  std::fflush(stdout);
}

// Also called when the name cannot be owned at all. The loop then quits and main returns 0.
void on_name_lost(GDBusConnection*, const char* name, gpointer loop) {
  std::fprintf(stderr, "file manager: could not own %s\n", name);
  g_main_loop_quit(static_cast<GMainLoop*>(loop));
}

}  // namespace

int main() {
  GError* error = nullptr;
  GDBusConnection* connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!connection) {
    std::fprintf(stderr, "file manager: %s\n", error->message);
    return 1;
  }
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(INTROSPECTION, nullptr);
  // Only method calls are handled; there are no property getters or setters.
  static const GDBusInterfaceVTable vtable = {on_method, nullptr, nullptr, {}};
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  g_dbus_connection_register_object(connection, OBJECT_PATH, node->interfaces[0], &vtable, nullptr,
                                    nullptr, nullptr);
  // The object is registered before the name is requested, so no call can reach the name before
  // its handler exists.
  g_bus_own_name_on_connection(connection, BUS_NAME, G_BUS_NAME_OWNER_FLAGS_NONE, on_name_acquired,
                               on_name_lost, loop, nullptr);
  GIOChannel* input = g_io_channel_unix_new(0);
  // HUP and ERR are watched as well as IN, so a closed pipe also wakes on_input, where the read
  // reports EOF.
  g_io_add_watch(input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), on_input, loop);
  g_main_loop_run(loop);
  g_io_channel_unref(input);
  g_dbus_node_info_unref(node);
  g_main_loop_unref(loop);
  g_object_unref(connection);
  return 0;
}

// A stand-in for the desktop's notification service on a test's session bus:
// it owns org.freedesktop.Notifications and prints "ready" once the name is
// owned, then one JSON line per call it receives:
//   {"call":"Notify","id":N,"app_name":..,"replaces_id":..,"app_icon":..,
//    "summary":..,"body":..,"actions":[..],"hints":{..}}   (string hints only)
//   {"call":"CloseNotification","id":N}
// Commands on standard input, one a line:
//   click N     ActivationToken then ActionInvoked(N, "default"), as a
//               desktop does when the person clicks the notification
//   dismiss N   NotificationClosed(N, 2), as when the person dismisses it
// Each command is acknowledged with "done <command>". It ends when standard
// input closes.
#include <gio/gio.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr const char* BUS_NAME = "org.freedesktop.Notifications";
constexpr const char* OBJECT_PATH = "/org/freedesktop/Notifications";
constexpr const char* INTERFACE = "org.freedesktop.Notifications";

constexpr const char* INTROSPECTION = R"(<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="Notify">
      <arg type="s" name="app_name" direction="in"/>
      <arg type="u" name="replaces_id" direction="in"/>
      <arg type="s" name="app_icon" direction="in"/>
      <arg type="s" name="summary" direction="in"/>
      <arg type="s" name="body" direction="in"/>
      <arg type="as" name="actions" direction="in"/>
      <arg type="a{sv}" name="hints" direction="in"/>
      <arg type="i" name="expire_timeout" direction="in"/>
      <arg type="u" name="id" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" name="id" direction="in"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
    <signal name="ActivationToken"><arg type="u"/><arg type="s"/></signal>
  </interface>
</node>)";

// Shared by the method handler, the input watch and the name callbacks through their user-data
// pointer. last_id counts the ids handed out to new notifications.
struct Service {
  GMainLoop* loop = nullptr;
  GDBusConnection* connection = nullptr;
  guint32 last_id = 0;
};

std::string quoted(const char* text) {
  GString* out = g_string_new("\"");
  for (const char* p = text; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '"' || c == '\\') {
      g_string_append_c(out, '\\');
      g_string_append_c(out, static_cast<char>(c));
    } else if (c < 0x20) {
      g_string_append_printf(out, "\\u%04x", c);
    } else {
      g_string_append_c(out, static_cast<char>(c));
    }
  }
  g_string_append_c(out, '"');
  return std::string(g_string_free(out, FALSE));
}

void print_line(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// The id is written through the reference for on_method to return. A nonzero replaces_id is reused
// and leaves the counter alone: replaces_id 7 gives id 7. Otherwise the counter advances, so the
// first new notification gets 1.
std::string notify(Service& service, GVariant* parameters, guint32& id) {
  const char *app_name, *app_icon, *summary, *body;
  guint32 replaces = 0;
  GVariantIter* actions = nullptr;
  GVariantIter* hints = nullptr;
  gint32 timeout = 0;
  // The &s formats borrow the strings from parameters. They stay valid only while the call's
  // parameters live.
  g_variant_get(parameters, "(&su&s&s&sasa{sv}i)", &app_name, &replaces, &app_icon, &summary,
                &body, &actions, &hints, &timeout);
  id = replaces ? replaces : ++service.last_id;
  std::string line = "{\"call\":\"Notify\",\"id\":" + std::to_string(id) +
                     ",\"app_name\":" + quoted(app_name) +
                     ",\"replaces_id\":" + std::to_string(replaces) +
                     ",\"app_icon\":" + quoted(app_icon) + ",\"summary\":" + quoted(summary) +
                     ",\"body\":" + quoted(body) + ",\"actions\":[";
  const char* action = nullptr;
  bool first = true;
  while (g_variant_iter_next(actions, "&s", &action)) {
    line += (first ? "" : ",") + quoted(action);
    first = false;
  }
  line += "],\"hints\":{";
  const char* key = nullptr;
  GVariant* value = nullptr;
  first = true;
  // Actions keep their order. Only string-valued hints reach the line; other hint types are
  // skipped.
  while (g_variant_iter_next(hints, "{&sv}", &key, &value)) {
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING)) {
      line += (first ? "" : ",") + quoted(key) + ":" + quoted(g_variant_get_string(value, nullptr));
      first = false;
    }
    // Each value from the iterator is a new reference, so it is released whether or not it was
    // printed.
    g_variant_unref(value);
  }
  line += "}}";
  g_variant_iter_free(actions);
  g_variant_iter_free(hints);
  return line;
}

void on_method(GDBusConnection*, const char*, const char*, const char*, const char* method,
               GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
  auto& service = *static_cast<Service*>(data);
  // The JSON line is printed before the reply is sent. A test therefore has the line by the time
  // the caller holds the id.
  if (std::strcmp(method, "Notify") == 0) {
    guint32 id = 0;
    print_line(notify(service, parameters, id));
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", id));
  } else if (std::strcmp(method, "CloseNotification") == 0) {
    guint32 id = 0;
    g_variant_get(parameters, "(u)", &id);
    print_line("{\"call\":\"CloseNotification\",\"id\":" + std::to_string(id) + "}");
    g_dbus_method_invocation_return_value(invocation, nullptr);
    // The signal is emitted after the reply, with reason 3. The notification specification defines
    // reason 3 as closed by a call to CloseNotification; dismiss uses 2.
    g_dbus_connection_emit_signal(service.connection, nullptr, OBJECT_PATH, INTERFACE,
                                  "NotificationClosed", g_variant_new("(uu)", id, 3u), nullptr);
  } else if (std::strcmp(method, "GetCapabilities") == 0) {
    const char* capabilities[] = {"actions", "body", nullptr};
    g_dbus_method_invocation_return_value(
        invocation, g_variant_new("(^as)", const_cast<char**>(capabilities)));
  } else {
    g_dbus_method_invocation_return_value(
        invocation, g_variant_new("(ssss)", "stand-in", "tolva-tests", "1", "1.2"));
  }
}

// The flush sends the signal out before on_input prints "done". A test that reads the
// acknowledgement can rely on the signals already being on the bus.
void emit(Service& service, const char* signal, GVariant* parameters) {
  g_dbus_connection_emit_signal(service.connection, nullptr, OBJECT_PATH, INTERFACE, signal,
                                parameters, nullptr);
  g_dbus_connection_flush_sync(service.connection, nullptr, nullptr);
}

gboolean on_input(GIOChannel* channel, GIOCondition, gpointer data) {
  auto& service = *static_cast<Service*>(data);
  char* line = nullptr;
  const GIOStatus status = g_io_channel_read_line(channel, &line, nullptr, nullptr, nullptr);
  if (status == G_IO_STATUS_EOF || status == G_IO_STATUS_ERROR) {
    g_main_loop_quit(service.loop);
    return G_SOURCE_REMOVE;
  }
  if (line && *g_strstrip(line)) {
    // %15s reads at most 15 characters, leaving room for the terminating zero in the 16-byte
    // buffer.
    char command[16] = {};
    unsigned id = 0;
    if (std::sscanf(line, "%15s %u", command, &id) == 2) {
      if (std::strcmp(command, "click") == 0) {
        const std::string token = "stand-in-token-" + std::to_string(id);
        emit(service, "ActivationToken", g_variant_new("(us)", id, token.c_str()));
        emit(service, "ActionInvoked", g_variant_new("(us)", id, "default"));
      } else if (std::strcmp(command, "dismiss") == 0) {
        emit(service, "NotificationClosed", g_variant_new("(uu)", id, 2u));
      }
    }
    // Unknown commands and lines without a number are still acknowledged. This happens after any
    // signals, which emit has already flushed.
    print_line(std::string("done ") + line);
  }
  g_free(line);
  return G_SOURCE_CONTINUE;
}

void on_name_acquired(GDBusConnection*, const char*, gpointer) { print_line("ready"); }

void on_name_lost(GDBusConnection*, const char* name, gpointer data) {
  std::fprintf(stderr, "notification service: could not own %s\n", name);
  g_main_loop_quit(static_cast<Service*>(data)->loop);
}

}  // namespace

int main() {
  Service service;
  GError* error = nullptr;
  service.connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!service.connection) {
    std::fprintf(stderr, "notification service: %s\n", error->message);
    return 1;
  }
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(INTROSPECTION, nullptr);
  static const GDBusInterfaceVTable vtable = {on_method, nullptr, nullptr, {}};
  g_dbus_connection_register_object(service.connection, OBJECT_PATH, node->interfaces[0], &vtable,
                                    &service, nullptr, nullptr);
  // The loop must exist before the name is requested, because on_name_lost quits service.loop.
  service.loop = g_main_loop_new(nullptr, FALSE);
  g_bus_own_name_on_connection(service.connection, BUS_NAME, G_BUS_NAME_OWNER_FLAGS_NONE,
                               on_name_acquired, on_name_lost, &service, nullptr);
  GIOChannel* input = g_io_channel_unix_new(0);
  g_io_add_watch(input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), on_input,
                 &service);
  g_main_loop_run(service.loop);
  g_io_channel_unref(input);
  g_dbus_node_info_unref(node);
  g_object_unref(service.connection);
  return 0;
}

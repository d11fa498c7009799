// The test control channel of the testing build: a Unix socket at the path
// in TOLVA_TEST_CONTROL that takes one JSON request per line and answers one
// JSON line each (see control_ops.h). This file registers the channel as the
// shell's test hook; only the testing executable links it.
#include <gio/gio.h>
#include <gio/gunixsocketaddress.h>
#include <glib/gstdio.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "shell/gtk/application/app_core.h"
#include "shell/gtk/application/test_hook.h"
#include "shell/gtk/control/control_ops.h"

#ifndef TOLVA_TEST_CONTROL_BUILD
#error "the control channel belongs to the testing build only"
#endif

namespace shell::gtk::control {
namespace {

struct Connection {
  AppCore& app;
  GObjectPtr<GSocketConnection> socket;
  GObjectPtr<GDataInputStream> input;
  bool closed = false;
};

void send(Connection& connection, const Json& answer) {
  if (connection.closed) return;
  const std::string line = answer.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
  GOutputStream* output = g_io_stream_get_output_stream(G_IO_STREAM(connection.socket.get()));
  if (!g_output_stream_write_all(output, line.data(), line.size(), nullptr, nullptr, nullptr))
    connection.closed = true;
}

void read_next(std::shared_ptr<Connection> connection);

void on_line(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<std::shared_ptr<Connection>> holder(
      static_cast<std::shared_ptr<Connection>*>(data));
  std::shared_ptr<Connection> connection = *holder;
  gsize length = 0;
  GCharPtr line(g_data_input_stream_read_line_finish_utf8(G_DATA_INPUT_STREAM(source), result,
                                                          &length, nullptr));
  if (!line) {
    connection->closed = true;
    return;
  }
  const Json request = Json::parse(line.get(), nullptr, /*allow_exceptions=*/false);
  // The answer carries the request's serial number, so the client can match
  // answers that come in another order than their requests (an evaluation
  // that waits for the page, a question answered at once).
  Json serial = request.is_object() ? request.value("serial", Json()) : Json();
  auto reply = [connection, serial](Json answer) {
    if (!serial.is_null()) answer["serial"] = serial;
    send(*connection, answer);
  };
  try {
    run_op(connection->app, request, reply);
  } catch (const std::exception& error) {
    reply(Json{{"ok", false}, {"error", error.what()}});
  }
  read_next(connection);
}

void read_next(std::shared_ptr<Connection> connection) {
  if (connection->closed) return;
  g_data_input_stream_read_line_async(connection->input.get(), G_PRIORITY_DEFAULT, nullptr, on_line,
                                      new std::shared_ptr<Connection>(connection));
}

gboolean on_incoming(GSocketService*, GSocketConnection* socket, GObject*, gpointer data) {
  auto connection = std::make_shared<Connection>(Connection{*static_cast<AppCore*>(data), {}, {}});
  connection->socket = GObjectPtr<GSocketConnection>::retain(socket);
  connection->input = GObjectPtr<GDataInputStream>::adopt(
      g_data_input_stream_new(g_io_stream_get_input_stream(G_IO_STREAM(socket))));
  read_next(connection);
  return TRUE;
}

void start(AppCore& app) {
  // The test build's pages find a camera and a microphone on any machine.
  app.use_mock_capture_devices();
  const char* path = std::getenv("TOLVA_TEST_CONTROL");
  if (!path || !*path) return;
  watch_first_answer(app);
  g_unlink(path);
  GSocketService* service = g_socket_service_new();
  auto address = GObjectPtr<GSocketAddress>::adopt(g_unix_socket_address_new(path));
  ErrorSlot error;
  if (!g_socket_listener_add_address(G_SOCKET_LISTENER(service), address.get(),
                                     G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_DEFAULT, nullptr,
                                     nullptr, error.out())) {
    std::fprintf(stderr, "test control: cannot listen on %s: %s\n", path, error.message());
    g_object_unref(service);
    return;
  }
  g_signal_connect(service, "incoming", G_CALLBACK(on_incoming), &app);
  g_socket_service_start(service);
  // The service lives as long as the process.
}

[[maybe_unused]] const bool registered = set_test_hook(start);

}  // namespace
}  // namespace shell::gtk::control

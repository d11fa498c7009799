// Requests arrive on the main thread as the JSON text {key, url, id, cmd,
// args} or {key, url, id, cmd, raw}, with "embedded" from a frame inside a
// page of another origin. The window label comes from the window holding the
// view, and the calling document's address and its frame from the isolated
// bridge script, so none of them can be forged by the page. The view's own
// address is never asked: while a load is under way it names the page being
// loaded, not the one that called. Answers may come from any thread, exactly
// once; they are handed to WebKit on the main thread.
#include "shell/gtk/bridge/bridge.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "config/permissions.h"
#include "shell/gtk/application/app_core.h"
#include "shell/gtk/core/core_commands.h"
#include "shell/gtk/hook_call.h"
#include "shell/gtk/main_thread.h"

namespace shell::gtk {
namespace {

// The pending reply of one message. Created and destroyed on the main
// thread (it holds GObject references); answered at most once.
class ReplySlot {
 public:
  ReplySlot(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)),
        context_(GObjectPtr<JSCContext>::retain(context)) {}

  bool claim() { return !answered_.exchange(true); }
  void send(const std::string& text) {
    auto value = GObjectPtr<JSCValue>::adopt(jsc_value_new_string(context_.get(), text.c_str()));
    webkit_script_message_reply_return_value(reply_.get(), value.get());
  }

 private:
  // A boxed type with its own reference count, not a GObject.
  std::unique_ptr<WebKitScriptMessageReply, FreeWith<webkit_script_message_reply_unref>> reply_;
  GObjectPtr<JSCContext> context_;
  std::atomic<bool> answered_{false};
};

std::string reply_text(const Result<Json>& result) {
  Json reply = Json::object();
  reply["ok"] = result.ok();
  if (result.ok())
    reply["value"] = result.value();
  else
    reply["error"] = result.error();
  // Invalid UTF-8 in a text becomes U+FFFD rather than failing the answer.
  return reply.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::function<void(Result<Json>)> responder(WebKitScriptMessageReply* reply, JSCValue* message) {
  auto slot =
      main_thread::make_shared_on_main(new ReplySlot(reply, jsc_value_get_context(message)));
  return [slot](Result<Json> result) {
    if (!slot->claim()) return;
    main_thread::post([slot, text = reply_text(result)] { slot->send(text); });
  };
}

struct Message {
  std::string key;
  std::string url;
  std::string command;
  std::variant<Json, std::vector<std::uint8_t>> args;
  // Sent from a frame whose top document has another origin.
  bool embedded = false;
};

std::optional<Message> read_message(JSCValue* value) {
  if (!jsc_value_is_string(value)) return std::nullopt;
  GCharPtr text(jsc_value_to_string(value));
  Json json = Json::parse(text.get(), nullptr, /*allow_exceptions=*/false);
  if (!json.is_object()) return std::nullopt;
  const auto key = json.find("key");
  const auto url = json.find("url");
  const auto command = json.find("cmd");
  if (key == json.end() || !key->is_string() || url == json.end() || !url->is_string() ||
      command == json.end() || !command->is_string())
    return std::nullopt;
  Message message{key->get<std::string>(), url->get<std::string>(), command->get<std::string>(),
                  Json::object()};
  if (const auto embedded = json.find("embedded"); embedded != json.end())
    message.embedded = !embedded->is_boolean() || embedded->get<bool>();
  if (const auto raw = json.find("raw"); raw != json.end()) {
    if (!raw->is_array()) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(raw->size());
    for (const auto& byte : *raw) {
      if (!byte.is_number_unsigned() || byte.get<std::uint64_t>() > 255) return std::nullopt;
      bytes.push_back(static_cast<std::uint8_t>(byte.get<std::uint64_t>()));
    }
    message.args = std::move(bytes);
  } else if (const auto args = json.find("args"); args != json.end()) {
    message.args = *args;
  }
  return message;
}

void dispatch_to_app(AppCore& app, GtkWindowHandle& window, Message message,
                     const std::function<void(Result<Json>)>& respond) {
  auto& handler = app.builder().command_handler;
  const std::string command = message.command;
  if (!handler) return respond(Error{config::not_found(command)});
  CommandRequest request{command, std::move(message.args), window.shared_from_this(), respond};
  const bool handled = call_hook(false, [&] { return handler(app, request); });
  if (!handled) respond(Error{config::not_found(command)});
}

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                    gpointer data) {
  auto& window = *static_cast<GtkWindowHandle*>(data);
  AppCore& app = window.app();
  auto message = read_message(value);
  // Only our own bridge script posts here; anything else is left unanswered.
  if (!message) return TRUE;

  const config::GateRequest gate{message->command, window.label(), window.label(),
                                 message->url,     message->key,   message->embedded};
  const config::GateDecision decision =
      config::decide(*app.config().authority, gate, app.invoke_key());
  if (decision.kind == config::GateDecision::Kind::drop) return TRUE;

  auto respond = responder(reply, value);
  switch (decision.kind) {
    case config::GateDecision::Kind::refuse:
      respond(Error{decision.error});
      break;
    case config::GateDecision::Kind::module:
      core::handle(app, window, decision.module, decision.command, message->args, respond);
      break;
    case config::GateDecision::Kind::app:
      dispatch_to_app(app, window, std::move(*message), respond);
      break;
    case config::GateDecision::Kind::drop:
      break;
  }
  return TRUE;
}

}  // namespace

void connect_bridge(GtkWindowHandle& window) {
  auto* content = webkit_web_view_get_user_content_manager(window.view());
  const std::string signal = std::string("script-message-with-reply-received::") + BRIDGE_HANDLER;
  g_signal_connect(content, signal.c_str(), G_CALLBACK(on_message), &window);
}

}  // namespace shell::gtk

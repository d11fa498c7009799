// The bridge script's text, with the invocation key filled in.
#include "shell/gtk/bridge/bridge_script.h"

namespace shell::gtk {
namespace {

// The native handler answers a JSON text {ok, value} or {ok, error}. A
// request that the gate drops gets no answer at all (undefined), and then
// neither does the page.
constexpr const char* BEFORE_KEY = R"JS((() => {
  "use strict";
  const key = ")JS";

constexpr const char* AFTER_KEY = R"JS(";
  const handler = window.webkit.messageHandlers.shell;
  const respond = (answer) =>
    window.dispatchEvent(new CustomEvent("__shell:response", { detail: JSON.stringify(answer) }));
  window.addEventListener("__shell:request", (event) => {
    if (typeof event.detail !== "string") return;
    let request;
    try {
      request = JSON.parse(event.detail);
    } catch {
      return;
    }
    if (request === null || typeof request !== "object") return;
    const id = request.id;
    const message = { key, url: window.location.href, id, cmd: String(request.cmd) };
    // A frame inside a page of another origin cannot read that page's
    // address; it says so, and the shell refuses its calls.
    try {
      void window.top.location.href;
    } catch {
      message.embedded = true;
    }
    if (Array.isArray(request.raw)) message.raw = request.raw;
    else message.args = request.args === undefined ? {} : request.args;
    handler.postMessage(JSON.stringify(message)).then(
      (reply) => {
        if (typeof reply !== "string") return;
        const answer = JSON.parse(reply);
        respond(answer.ok ? { id, ok: true, value: answer.value } : { id, ok: false, error: answer.error });
      },
      (error) => respond({ id, ok: false, error: String((error && error.message) || error) }));
  });
})();
)JS";

}  // namespace

std::string bridge_script(const std::string& invoke_key) {
  return BEFORE_KEY + invoke_key + AFTER_KEY;
}

}  // namespace shell::gtk

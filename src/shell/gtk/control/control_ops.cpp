// The control channel's operations on the running app.
#include "shell/gtk/control/control_ops.h"

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <atomic>
#include <cstdint>
#include <ctime>

#include "shell/gtk/application/app_core.h"
#include "shell/gtk/control/page_ops.h"
#include "shell/gtk/control/replies.h"
#include "shell/gtk/control/widget_ops.h"
#include "shell/gtk/downloads/download_bar.h"
#include "shell/gtk/main_thread.h"
#include "shell/gtk/web/certificates.h"
#include "shell/gtk/window/window.h"
#include "shell/gtk/window/window_facts.h"

namespace shell::gtk::control {
namespace {

// When the first answer of the app's command handler was handed to the page
// (CLOCK_MONOTONIC nanoseconds), 0 while none has been; and whether one has
// been seen already.
std::atomic<std::int64_t> first_answer_time{0};
std::atomic<bool> first_answer_seen{false};

std::int64_t monotonic_ns() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void on_evaluated(GObject* view, GAsyncResult* result, gpointer data) {
  std::unique_ptr<std::function<void(Json)>> reply(static_cast<std::function<void(Json)>*>(data));
  ErrorSlot error;
  auto value = GObjectPtr<JSCValue>::adopt(webkit_web_view_call_async_javascript_function_finish(
      WEBKIT_WEB_VIEW(view), result, error.out()));
  if (!value) return (*reply)(failure(error.message()));
  if (!jsc_value_is_string(value.get())) return (*reply)(failure("the value has no JSON form"));
  GCharPtr json(jsc_value_to_string(value.get()));
  (*reply)(success(Json::parse(json.get(), nullptr, false)));
}

Json windows(AppCore& app) {
  Json list = Json::array();
  for (auto& window : app.windows()) {
    const WindowFacts facts = window_facts(*window);
    list.push_back(Json{{"label", facts.label},
                        {"title", facts.title},
                        {"width", facts.outer.width},
                        {"height", facts.outer.height},
                        {"innerWidth", facts.inner.width},
                        {"innerHeight", facts.inner.height},
                        {"visible", facts.visible},
                        {"focused", facts.focused},
                        {"minimized", facts.minimized},
                        {"maximized", facts.maximized},
                        {"fullscreen", facts.fullscreen}});
  }
  return list;
}

Json menubar(AppCore& app) {
  Json submenus = Json::array();
  for (const auto& submenu : app.menu().submenus)
    submenus.push_back(Json{{"label", submenu.label}, {"items", submenu.items}});
  return submenus;
}

Json download_rows(GtkWindowHandle& window) {
  Json rows = Json::array();
  for (const auto& row : shown_download_rows(window))
    rows.push_back(Json{{"title", row.title},
                        {"detail", row.detail},
                        {"failed", row.failed},
                        {"buttons", row.buttons}});
  return rows;
}

// A test's local HTTPS server has a self-signed certificate; the session
// accepts exactly that certificate for exactly that host, as a person would
// after checking it.
Json trust_certificate(AppCore& app, const Json& request) {
  if (!allow_certificate(app.web_data().session.get(), request.value("host", std::string()),
                         request.value("pem", std::string())))
    return failure("no session, no host or no certificate");
  return success(nullptr);
}

}  // namespace

void run_op(AppCore& app, const Json& request, std::function<void(Json)> reply) {
  const std::string op = request.is_object() ? request.value("op", std::string()) : std::string();
  if (op == "eval") {
    auto window = requested_window(app, request);
    if (!window) return reply(failure("no such window"));
    // The page turns the value into JSON text itself: values that cross
    // from the page as objects lose the order of their members.
    const std::string script =
        "const value = await (async () => {\n" + request.value("script", std::string()) +
        "\n})();\nreturn JSON.stringify(value === undefined ? null : value);";
    webkit_web_view_call_async_javascript_function(
        window->view(), script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
        nullptr, nullptr, on_evaluated, new std::function<void(Json)>(std::move(reply)));
    return;
  }
  if (op == "windows") return reply(success(windows(app)));
  if (op == "zoom") {
    auto window = requested_window(app, request);
    if (!window) return reply(failure("no such window"));
    return reply(success(webkit_web_view_get_zoom_level(window->view())));
  }
  if (op == "loading") {
    auto window = requested_window(app, request);
    if (!window) return reply(failure("no such window"));
    return reply(success(static_cast<bool>(webkit_web_view_is_loading(window->view()))));
  }
  if (op == "downloads") {
    auto window = requested_window(app, request);
    if (!window) return reply(failure("no such window"));
    return reply(success(download_rows(*window)));
  }
  if (op == "error-page") {
    auto window = requested_window(app, request);
    if (!window) return reply(failure("no such window"));
    return reply(success(error_page(*window)));
  }
  if (op == "menu") {
    app.deliver_menu_event(request.value("id", std::string()));
    return reply(success(nullptr));
  }
  if (op == "menubar") return reply(success(menubar(app)));
  if (op == "trust-certificate") return reply(trust_certificate(app, request));
  if (op == "first_answer") {
    const std::int64_t time = first_answer_time.load();
    return reply(success(time ? Json(time) : Json(nullptr)));
  }
  if (op == "quit") {
    reply(success(nullptr));
    g_application_quit(G_APPLICATION(app.application()));
    return;
  }
  if (run_widget_op(app, op, request, reply)) return;
  if (run_page_op(app, op, request, reply)) return;
  reply(failure("unknown op \"" + op + "\""));
}

void watch_first_answer(AppCore& app) {
  auto& handler = app.builder().command_handler;
  if (!handler) return;
  handler = [inner = std::move(handler)](App& app, CommandRequest& request) {
    request.respond = [respond = std::move(request.respond)](Result<Json> result) {
      respond(std::move(result));
      // The bridge hands the answer to the page from a closure it has just
      // posted to the main thread; a closure posted after it runs right after
      // that, in posting order, and takes the time.
      if (!first_answer_seen.exchange(true))
        main_thread::post([] { first_answer_time.store(monotonic_ns()); });
    };
    return inner(app, request);
  };
}

}  // namespace shell::gtk::control

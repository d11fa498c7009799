// Building windows and carrying out the requests made to them.
#include "shell/gtk/window/window.h"

#include <utility>

#include "config/permissions.h"
#include "shell/gtk/application/app_core.h"
#include "shell/gtk/hook_call.h"
#include "shell/gtk/main_thread.h"
#include "shell/gtk/web/cookies.h"
#include "shell/gtk/window/error_page.h"
#include "shell/gtk/window/icon.h"
#include "shell/gtk/window/page_request.h"
#include "shell/gtk/window/permissions.h"
#include "shell/gtk/window/process_choice.h"
#include "shell/gtk/window/view_reveal.h"

namespace shell::gtk {
namespace {

// The size of a window opened for a page's new-window request.
constexpr int PLAIN_WIDTH = 1024;
constexpr int PLAIN_HEIGHT = 768;

void on_destroy(GtkWidget*, gpointer data) {
  auto* handle = static_cast<GtkWindowHandle*>(data);
  // The registry may hold the last reference; keep the handle alive until
  // it has let go of everything.
  auto keep = handle->shared_from_this();
  handle->app().unregister_window(*handle);
  handle->detach();
}

void on_ready_to_show(WebKitWebView*, gpointer data) {
  auto* handle = static_cast<GtkWindowHandle*>(data);
  if (handle->gtk_window()) gtk_window_present(handle->gtk_window());
}

// window.close() from a page that may close its window (one a script
// opened): WebKit leaves the closing to us.
void on_close(WebKitWebView*, gpointer data) {
  auto* handle = static_cast<GtkWindowHandle*>(data);
  if (handle->gtk_window()) gtk_window_destroy(handle->gtk_window());
}

void on_title_changed(WebKitWebView* view, GParamSpec*, gpointer data) {
  auto* handle = static_cast<GtkWindowHandle*>(data);
  const char* title = webkit_web_view_get_title(view);
  if (handle->gtk_window()) gtk_window_set_title(handle->gtk_window(), title ? title : "");
}

// The height the menu bar takes inside a window: the default size is the
// whole window's, while the app asks for the size of the page's area.
int menubar_height(AppCore& app) {
  const RenderedMenu& menu = app.menu();
  if (!menu.model) return 0;
  gboolean shell_shows = FALSE;
  g_object_get(gtk_settings_get_default(), "gtk-shell-shows-menubar", &shell_shows, nullptr);
  if (shell_shows) return 0;
  GtkWidget* bar = gtk_popover_menu_bar_new_from_model(G_MENU_MODEL(menu.model.get()));
  g_object_ref_sink(bar);
  int natural = 0;
  gtk_widget_measure(bar, GTK_ORIENTATION_VERTICAL, -1, nullptr, &natural, nullptr, nullptr);
  g_object_unref(bar);
  return natural;
}

// A view with its own content manager. A view for a page's new window is
// related to the opener's, so it shares the web process and web data and
// window.open gets its window object. It gets settings of its own, the
// defaults: a related view would otherwise share the opener's, and what the
// main window allows its pages need not hold in windows without its policies.
WebKitWebView* new_view(AppCore& app, GObjectPtr<WebKitUserContentManager>& content,
                        WebKitWebView* related) {
  content = make_content_manager(app.web_data());
  WebKitWebView* view = nullptr;
  if (related) {
    auto settings = GObjectPtr<WebKitSettings>::adopt(webkit_settings_new());
    view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related,
                                        "user-content-manager", content.get(), "settings",
                                        settings.get(), nullptr));
  } else {
    view = WEBKIT_WEB_VIEW(g_object_new(
        WEBKIT_TYPE_WEB_VIEW, "web-context", app.web_data().context.get(), "network-session",
        app.web_data().session.get(), "user-content-manager", content.get(), nullptr));
  }
  if (app.mock_capture_devices())
    webkit_settings_set_enable_mock_capture_devices(webkit_web_view_get_settings(view), TRUE);
  return view;
}

// The window's child: a column of the bars above the page, the page's area
// (the view, with an overlay for widgets over it) and the bars below.
// Empty bar boxes take no room.
GtkWindowHandle::Layout lay_out(GtkWindow* window, WebKitWebView* view) {
  GtkWindowHandle::Layout layout;
  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  layout.content = column;
  layout.top_bars = GTK_BOX(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0));
  layout.page_area = GTK_OVERLAY(gtk_overlay_new());
  layout.bottom_bars = GTK_BOX(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0));
  gtk_widget_set_vexpand(GTK_WIDGET(layout.page_area), TRUE);
  gtk_overlay_set_child(layout.page_area, GTK_WIDGET(view));
  gtk_box_append(GTK_BOX(column), GTK_WIDGET(layout.top_bars));
  gtk_box_append(GTK_BOX(column), GTK_WIDGET(layout.page_area));
  gtk_box_append(GTK_BOX(column), GTK_WIDGET(layout.bottom_bars));
  gtk_window_set_child(window, column);
  return layout;
}

// The window around a new view: icon, registration and signals.
std::shared_ptr<GtkWindowHandle> assemble(AppCore& app, std::string label, WindowHooks hooks,
                                          WebKitWebView* related, std::optional<Size> min_size) {
  auto handle = main_thread::make_shared_on_main(
      new GtkWindowHandle(app, std::move(label), std::move(hooks)));
  GtkWindow* window = GTK_WINDOW(gtk_application_window_new(app.application()));
  // GTK 4 leaves the application's menu bar hidden unless asked.
  gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(window), TRUE);
  set_window_icon(window, app.config().default_window_icon);

  GObjectPtr<WebKitUserContentManager> content;
  WebKitWebView* view = new_view(app, content, related);
  if (min_size)
    gtk_widget_set_size_request(GTK_WIDGET(view), static_cast<int>(min_size->width),
                                static_cast<int>(min_size->height));
  const GtkWindowHandle::Layout layout = lay_out(window, view);

  handle->attach(window, view, std::move(content), layout, min_size);
  follow_page_requests(view);
  connect_process_choice(*handle);
  connect_view_signals(*handle);
  connect_permission_signals(*handle);
  connect_pointer_bindings(*handle);
  if (auto connect = app.bridge_connector()) connect(*handle);
  g_signal_connect(view, "close", G_CALLBACK(on_close), handle.get());
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), handle.get());
  app.register_window(handle);
  return handle;
}

}  // namespace

GtkWindowHandle::GtkWindowHandle(AppCore& app, std::string label, WindowHooks hooks)
    : app_(app), label_(std::move(label)), hooks_(std::move(hooks)) {}

GtkWindowHandle::~GtkWindowHandle() { detach(); }

void GtkWindowHandle::attach(GtkWindow* window, WebKitWebView* view,
                             GObjectPtr<WebKitUserContentManager> content, Layout layout,
                             std::optional<Size> min_inner_size) {
  window_ = window;
  view_ = GObjectPtr<WebKitWebView>::retain_sink(view);
  content_ = std::move(content);
  layout_ = layout;
  min_inner_size_ = min_inner_size;
  focus_keeper_ = std::make_unique<FocusKeeper>(window, layout.content, GTK_WIDGET(view));
}

void GtkWindowHandle::detach() {
  // Before the view goes: both hold on to its signals.
  find_bar_.reset();
  focus_keeper_.reset();
  if (view_) {
    g_signal_handlers_disconnect_by_data(view_.get(), this);
    GListModel* controllers = gtk_widget_observe_controllers(GTK_WIDGET(view_.get()));
    for (guint i = 0, count = g_list_model_get_n_items(controllers); i < count; ++i) {
      auto controller = GObjectPtr<GObject>::adopt(G_OBJECT(g_list_model_get_item(controllers, i)));
      g_signal_handlers_disconnect_by_data(controller.get(), this);
    }
    g_object_unref(controllers);
  }
  if (content_) g_signal_handlers_disconnect_by_data(content_.get(), this);
  if (window_) g_signal_handlers_disconnect_by_data(window_, this);
  view_.reset();
  content_.reset();
  layout_ = {};
  error_page_ = nullptr;
  window_ = nullptr;
}

FindBar& GtkWindowHandle::find_bar() {
  if (!find_bar_) find_bar_ = std::make_unique<FindBar>(layout_.top_bars, view_.get());
  return *find_bar_;
}

void GtkWindowHandle::close_find_bar() {
  if (find_bar_ && find_bar_->is_open()) find_bar_->close();
}

bool GtkWindowHandle::take_allowed_new_window(const std::string& address) {
  if (allowed_new_window_ != address) return false;
  allowed_new_window_.reset();
  return true;
}

void GtkWindowHandle::note_navigation(const std::string& address, Initiator initiator) {
  constexpr std::size_t kept = 32;
  if (navigations_.size() == kept) navigations_.pop_front();
  navigations_.emplace_back(address, initiator);
}

Initiator GtkWindowHandle::navigation_initiator(const std::string& address) const {
  for (auto noted = navigations_.rbegin(); noted != navigations_.rend(); ++noted)
    if (noted->first == address) return noted->second;
  return Initiator::page;
}

void GtkWindowHandle::request(std::function<void(GtkWindowHandle&)> action) {
  main_thread::post([self = shared_from_this(), action = std::move(action)] {
    if (self->open()) action(*self);
  });
}

void GtkWindowHandle::unminimize() {
  request([](GtkWindowHandle& self) { gtk_window_unminimize(self.gtk_window()); });
}

void GtkWindowHandle::set_focus() {
  request([](GtkWindowHandle& self) { gtk_window_present(self.gtk_window()); });
}

void GtkWindowHandle::navigate(const url::Url& address) {
  request([href = address.href()](GtkWindowHandle& self) {
    webkit_web_view_load_uri(self.view(), href.c_str());
  });
}

void GtkWindowHandle::eval(const std::string& script) {
  request([script](GtkWindowHandle& self) {
    webkit_web_view_evaluate_javascript(self.view(), script.data(),
                                        static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
  });
}

void GtkWindowHandle::reload() {
  request([](GtkWindowHandle& self) {
    // While the error page shows, reloading is trying again, as its button
    // does: the address it stands for, not the page beneath.
    if (error_page_shown(self) && self.hooks().error_page)
      call_hook([&] { self.hooks().error_page(self, ErrorPageAction::retry); });
    else
      webkit_web_view_reload(self.view());
  });
}

void GtkWindowHandle::show_error_page(ErrorPage page) {
  request([page = std::move(page)](GtkWindowHandle& self) { gtk::show_error_page(self, page); });
}

void GtkWindowHandle::set_zoom(double factor) {
  request([factor](GtkWindowHandle& self) { webkit_web_view_set_zoom_level(self.view(), factor); });
}

void GtkWindowHandle::set_cookie(const Cookie& cookie) {
  request(
      [cookie](GtkWindowHandle& self) { add_cookie(self.app().web_data().session.get(), cookie); });
}

Result<std::shared_ptr<GtkWindowHandle>> build_window(AppCore& app, WindowOptions options) {
  if (!main_thread::is_current()) return Error{"windows can only be created on the main thread"};
  if (!app.application() || !app.web_data().context)
    return Error{"windows can only be created once the application has started"};
  if (options.label.empty()) return Error{"a window needs a label"};
  if (app.window(options.label))
    return Error{"a window with the label \"" + options.label + "\" already exists"};
  if (!url::parse(options.url)) return Error{"invalid window address \"" + options.url + "\""};

  auto handle =
      assemble(app, options.label, std::move(options.hooks), nullptr, options.min_inner_size);
  if (config::request_origin(options.url).local) reveal_when_settled(*handle);
  // The load first: WebKit starts the page's web process in the background
  // while GTK measures the menu bar and realizes the window.
  webkit_web_view_load_uri(handle->view(), options.url.c_str());
  GtkWindow* window = handle->gtk_window();
  gtk_window_set_title(window, options.title.c_str());
  gtk_window_set_default_size(window, static_cast<int>(options.inner_size.width),
                              static_cast<int>(options.inner_size.height) + menubar_height(app));
  gtk_window_present(window);
  return handle;
}

WebKitWebView* build_plain_window(AppCore& app, WebKitWebView* opener) {
  auto handle = assemble(app, app.next_plain_label(), WindowHooks{}, opener, std::nullopt);
  gtk_window_set_default_size(handle->gtk_window(), PLAIN_WIDTH, PLAIN_HEIGHT);
  g_signal_connect(handle->view(), "ready-to-show", G_CALLBACK(on_ready_to_show), handle.get());
  g_signal_connect(handle->view(), "notify::title", G_CALLBACK(on_title_changed), handle.get());
  return handle->view();
}

}  // namespace shell::gtk

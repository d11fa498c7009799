// A window of the shell: a GtkApplicationWindow holding one WebKitWebView.
// The handle is what the app core holds as shell::Window; its requests may
// come from any thread and are carried out on the main thread. The GTK
// objects belong to the main thread, and so does the handle's destruction.
#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/window/find_bar.h"
#include "shell/gtk/window/focus_keeper.h"
#include "shell/shell.h"

namespace shell::gtk {

class AppCore;

class GtkWindowHandle final : public Window, public std::enable_shared_from_this<GtkWindowHandle> {
 public:
  GtkWindowHandle(AppCore& app, std::string label, WindowHooks hooks);
  ~GtkWindowHandle() override;

  // shell::Window: queued to the main thread; no-ops once the window is gone.
  const std::string& label() const override { return label_; }
  void unminimize() override;
  void set_focus() override;
  void navigate(const url::Url& address) override;
  void eval(const std::string& script) override;
  void reload() override;
  void set_zoom(double factor) override;
  void set_cookie(const Cookie& cookie) override;
  void show_error_page(ErrorPage page) override;

  // Main thread only.
  AppCore& app() const { return app_; }
  const WindowHooks& hooks() const { return hooks_; }
  GtkWindow* gtk_window() const { return window_; }
  WebKitWebView* view() const { return view_.get(); }
  bool open() const { return static_cast<bool>(view_); }
  // Where the window's own widgets go around the page: bars above it and
  // below it (the view gets smaller while they show), and an overlay over
  // it. Owned by the window; null once it has closed.
  GtkBox* top_bars() const { return layout_.top_bars; }
  GtkOverlay* page_area() const { return layout_.page_area; }
  GtkBox* bottom_bars() const { return layout_.bottom_bars; }
  std::optional<Size> min_inner_size() const { return min_inner_size_; }
  // The error page's widgets (error_page.h), once it was shown; owned by
  // the page area.
  GtkWidget* error_page() const { return error_page_; }
  void set_error_page(GtkWidget* widget) { error_page_ = widget; }
  // The find bar above the page, built the first time it is asked for.
  // Only while the window is open.
  FindBar& find_bar();
  // Closes the find bar if it was built and is open.
  void close_find_bar();

  // The widgets that hold the view: bars above and below, and the overlay
  // around the view itself, all in one column, the window's content. All
  // belong to the window.
  struct Layout {
    GtkWidget* content = nullptr;
    GtkBox* top_bars = nullptr;
    GtkOverlay* page_area = nullptr;
    GtkBox* bottom_bars = nullptr;
  };

  // Takes the window and its view; the signals are connected by the caller
  // with this handle as their data and disconnected here when it closes.
  void attach(GtkWindow* window, WebKitWebView* view, GObjectPtr<WebKitUserContentManager> content,
              Layout layout, std::optional<Size> min_inner_size);
  // Called when GTK destroys the window: drops every reference and signal.
  void detach();

  // A new-window request that the policy already allowed, so that WebKit's
  // `create` that follows it does not ask again.
  void remember_allowed_new_window(std::string address) {
    allowed_new_window_ = std::move(address);
  }
  bool take_allowed_new_window(const std::string& address);

  // Who asked for the view's latest navigations, so that a download can be
  // traced to the request it came from: WebKit tells a download nothing of
  // the gesture behind it. An address that none of them asked for counts as
  // the page's own.
  void note_navigation(const std::string& address, Initiator initiator);
  Initiator navigation_initiator(const std::string& address) const;

  // The load of the top document under way, as the page-load hook has been
  // told of it (window_signals.cpp).
  struct TopDocumentLoad {
    // The address last reported for this load, without its fragment.
    std::optional<std::string> reported;
    bool committed = false;
    // The address of the page that the view shows, once one has committed.
    std::optional<std::string> shown;
    // The error page's blank page is about to load, or is loading: its load
    // is no page of its own for the hooks.
    bool placeholder_expected = false;
    bool placeholder = false;
    // The view's web process ended and nothing has been loaded since.
    bool process_gone = false;
    // The certificate that the server sent for a load that failed with it,
    // held until the failure itself is reported.
    struct Tls {
      std::string address;
      GObjectPtr<GTlsCertificate> certificate;
      GTlsCertificateFlags flags{};
    };
    std::optional<Tls> tls;
  };
  TopDocumentLoad& top_load() { return top_load_; }

 private:
  // Runs the request on the main thread while the window is open.
  void request(std::function<void(GtkWindowHandle&)> action);

  AppCore& app_;
  const std::string label_;
  const WindowHooks hooks_;
  // Not owned: GTK owns its toplevel windows, and a reference of ours would
  // keep a closed window from being disposed (and from saying "destroy").
  GtkWindow* window_ = nullptr;
  GObjectPtr<WebKitWebView> view_;
  GObjectPtr<WebKitUserContentManager> content_;
  Layout layout_;
  std::optional<Size> min_inner_size_;
  std::optional<std::string> allowed_new_window_;
  // Newest last; a page that navigates its frames in a flood pushes the
  // oldest out, which then count as the page's own.
  std::deque<std::pair<std::string, Initiator>> navigations_;
  TopDocumentLoad top_load_;
  GtkWidget* error_page_ = nullptr;
  std::unique_ptr<FocusKeeper> focus_keeper_;
  std::unique_ptr<FindBar> find_bar_;
};

// Builds a window with its view from the options, registers it with the app
// and starts loading options.url. Main thread.
Result<std::shared_ptr<GtkWindowHandle>> build_window(AppCore& app, WindowOptions options);

// Builds a plain window (no app hooks) around a view related to `opener`,
// for WebKit's `create`; answers the new view. Main thread.
WebKitWebView* build_plain_window(AppCore& app, WebKitWebView* opener);

// Connects the view's policy, load, creation and title signals to the
// handle (window_signals.cpp).
void connect_view_signals(GtkWindowHandle& window);

// The address without its fragment; "" for none (window_signals.cpp).
std::string without_fragment(const char* address);

// The window's title for the page, as its title hook words it, and for the
// page the view shows now, unless the error page shows (window_signals.cpp).
void show_title(GtkWindowHandle& window, const url::Url& page, const std::string& title);
void show_page_title(GtkWindowHandle& window);

// The menu's pointer gestures on the window's view (pointer_bindings.cpp).
void connect_pointer_bindings(GtkWindowHandle& window);

}  // namespace shell::gtk

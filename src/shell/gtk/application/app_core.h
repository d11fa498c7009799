// The application handle of the GTK shell: what the app core sees as
// shell::App, plus what the backend's own parts share (the configuration,
// the builder's registrations, the GtkApplication, the web data and the
// window registry). One exists per process and it is never destroyed:
// detached workers, hooks and queued closures may refer to it until exit.
#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "shell/gtk/application/core_state.h"
#include "shell/gtk/application/runtime.h"
#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/menu/menubar.h"
#include "shell/gtk/web/web_data.h"
#include "shell/shell.h"

namespace shell::gtk {

class GtkWindowHandle;
struct DesktopNotifications;

// A page's notification as the desktop shows it (desktop/notifications.cpp).
struct DesktopNotification {
  std::string title;
  std::string body;
  // Who sent it, where the desktop shows a sender: the page's host.
  std::string sender;
  // Notifications with the same non-empty key replace each other.
  std::string key;
  // The person clicked it; the token (possibly empty) lets the window that
  // comes forward take the focus.
  std::function<void(const std::string& activation_token)> clicked;
  // The desktop closed it (expired, or dismissed by the person).
  std::function<void()> dismissed;
};

class AppCore final : public App {
 public:
  AppCore(Builder builder, config::Config config, std::vector<std::string> process_arguments);

  // shell::App
  StateRegistry& states() override { return builder_.states; }
  std::shared_ptr<Window> window(std::string_view label) override;
  Result<std::shared_ptr<Window>> create_window(WindowOptions options) override;
  void spawn(std::function<void()> task) override { runtime_.spawn(std::move(task)); }
  Result<void> open_url(const std::string& address) override;
  Result<void> open_path(const std::string& path) override;
  bool executable_content(const std::filesystem::path& file) override;
  bool show_dialog(const Dialog& dialog) override;
  void trust_certificate(const std::string& host, const std::string& pem) override;
  std::optional<std::filesystem::path> config_dir() override;
  std::optional<std::filesystem::path> download_dir() override;
  std::size_t download_name_limit() override;
  const config::SemVer& package_version() override { return config_.package.version; }
  void restart() override;
  Result<std::optional<std::vector<std::string>>> launch_links() override;
  void listen_app_links(std::function<void(const std::string& payload)> listener) override;

  // Shows the file in the desktop's file manager, selected; where no file
  // manager answers, opens its folder with the system's handler
  // (desktop/file_manager.cpp). Main thread.
  void show_in_folder(const std::filesystem::path& file);

  // What the backend's parts share. Main thread unless said otherwise.
  const config::Config& config() const { return config_; }
  Builder& builder() { return builder_; }
  const std::vector<std::string>& process_arguments() const { return process_arguments_; }
  // Random per process; the bridge script carries it (any thread).
  const std::string& invoke_key() const { return invoke_key_; }

  void set_application(GObjectPtr<GtkApplication> application);
  GtkApplication* application() const { return application_.get(); }
  void set_web_data(WebData data) { web_data_ = std::move(data); }
  WebData& web_data() { return web_data_; }
  void set_menu(RenderedMenu menu) { menu_ = std::move(menu); }
  const RenderedMenu& menu() const { return menu_; }
  core::CoreState& core_state() { return core_state_; }
  // The source of the pending heap trim (memory_trim.h), 0 when none. Main
  // thread only.
  guint& heap_trim_timer() { return heap_trim_timer_; }

  void set_launch_links(std::vector<std::string> links);
  // One app-link event: the links as a JSON array text, to every listener.
  void deliver_app_links(const std::vector<std::string>& links);
  // A chosen custom menu item, to every menu listener.
  void deliver_menu_event(const std::string& id);

  // The window registry. Registration and lookups by view or GTK window on
  // the main thread; `windows` from any thread.
  void register_window(std::shared_ptr<GtkWindowHandle> window);
  void unregister_window(const GtkWindowHandle& window);
  std::vector<std::shared_ptr<GtkWindowHandle>> windows() const;
  std::shared_ptr<GtkWindowHandle> window_of_view(WebKitWebView* view) const;
  std::shared_ptr<GtkWindowHandle> window_of(GtkWindow* window) const;
  // The window GTK considers active (focused last), if it is one of ours.
  std::shared_ptr<GtkWindowHandle> active_window() const;
  // The GTK window of the open window with that label, or null.
  GtkWindow* gtk_window(std::string_view label) const;
  // A label for a window that the app did not name (new-window requests).
  std::string next_plain_label();

  // What pages may use (window/permissions.cpp): the app's policy, made once
  // when the shell is built, and which origins the web processes started so
  // far were told may notify.
  void set_permissions(PermissionPolicy policy) { permissions_ = std::move(policy); }
  const PermissionPolicy& permissions() const { return permissions_; }
  struct NotificationOriginsGiven {
    bool any = false;                     // a web process has started
    std::set<std::string> in_some;        // allowed in at least one process
    std::set<std::string> in_every;       // allowed in every process
  };
  NotificationOriginsGiven& notification_origins_given() { return notification_origins_given_; }
  // The test build gives every view WebKit's stand-in camera and microphone.
  void use_mock_capture_devices() { mock_capture_devices_ = true; }
  bool mock_capture_devices() const { return mock_capture_devices_; }

  // The desktop's notifications (desktop/notifications.cpp). Main thread.
  using NotificationId = std::uint64_t;
  NotificationId send_notification(DesktopNotification notification);
  // Takes it off the desktop; an unknown or finished id is ignored.
  void withdraw_notification(NotificationId id);

  // Asks the question in a modal dialog over the parent
  // (desktop/permission_dialog.cpp). `answered` hears the person's answer
  // once; the function returned closes the dialog unanswered (nothing is
  // heard then), and does nothing once it is closed. Main thread.
  std::function<void()> ask_permission(GtkWindow* parent, const Dialog& question,
                                       std::function<void(bool allowed)> answered);

  // Connects a new window's view to the command bridge. Set once when the
  // shell is built, so that the code of the windows needs none of the
  // bridge's.
  using ViewConnector = void (*)(GtkWindowHandle& window);
  void set_bridge_connector(ViewConnector connect) { bridge_connector_ = connect; }
  ViewConnector bridge_connector() const { return bridge_connector_; }

 private:
  Builder builder_;
  config::Config config_;
  std::vector<std::string> process_arguments_;
  std::string invoke_key_;
  Runtime runtime_;

  GObjectPtr<GtkApplication> application_;
  WebData web_data_;
  RenderedMenu menu_;
  core::CoreState core_state_;
  guint heap_trim_timer_ = 0;
  ViewConnector bridge_connector_ = nullptr;
  PermissionPolicy permissions_;
  NotificationOriginsGiven notification_origins_given_;
  bool mock_capture_devices_ = false;
  std::shared_ptr<DesktopNotifications> notifications_;

  mutable std::mutex mutex_;  // guards the members below
  std::vector<std::shared_ptr<GtkWindowHandle>> windows_;
  std::optional<std::vector<std::string>> launch_links_;
  std::vector<std::function<void(const std::string&)>> app_link_listeners_;
  unsigned plain_windows_ = 0;
};

}  // namespace shell::gtk

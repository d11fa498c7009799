// A recording fake of the window shell for tests of the app core: windows
// record what they were asked to do, the opener and dialogs record their
// calls, background tasks wait in a queue until the test runs them.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "shell/shell.h"

namespace fake {

struct FakeWindow : shell::Window {
  explicit FakeWindow(std::string label) : label_(std::move(label)) {}

  const std::string& label() const override { return label_; }
  void unminimize() override { record("unminimize"); }
  void set_focus() override { record("set_focus"); }
  void navigate(const url::Url& address) override { record("navigate " + address.href()); }
  void eval(const std::string& script) override { record("eval " + script); }
  void reload() override { record("reload"); }
  // set_zoom takes the lock itself instead of calling record. record locks the same mutex, and
  // std::mutex is not recursive, so calling it while holding the lock would lock twice. The typed
  // zooms vector keeps each factor for tests that check values; calls keeps only the order.
  void set_zoom(double factor) override {
    std::lock_guard lock(mutex);
    zooms.push_back(factor);
    calls.push_back("set_zoom");
  }
  void set_cookie(const shell::Cookie& cookie) override {
    std::lock_guard lock(mutex);
    cookies.push_back(cookie);
    calls.push_back("set_cookie");
  }

  // The call string is built from page.address before page is moved into error_pages. After the
  // move, page may no longer hold its address.
  void show_error_page(shell::ErrorPage page) override {
    std::lock_guard lock(mutex);
    calls.push_back("error_page " + page.address.href());
    error_pages.push_back(std::move(page));
  }

  void record(std::string call) {
    std::lock_guard lock(mutex);
    calls.push_back(std::move(call));
  }
  // Returns the log so far and leaves calls empty. Each check in a test then sees only the calls
  // made since the previous take.
  std::vector<std::string> take_calls() {
    std::lock_guard lock(mutex);
    return std::exchange(calls, {});
  }

  std::mutex mutex;
  std::vector<std::string> calls;
  std::vector<double> zooms;
  std::vector<shell::Cookie> cookies;
  std::vector<shell::ErrorPage> error_pages;
  // Stays default-constructed for windows added through add_window. Only create_window fills it
  // in.
  shell::WindowOptions options;  // as created through create_window

 private:
  std::string label_;
};

// Each shell service records its arguments into public fields under the one mutex. Its answer
// comes from public switches a test sets beforehand: fail_open, fail_create_window, dialog_answer,
// launch, launch_links_error and the directory fields.
struct FakeApp : shell::App {
  // package_version answers 0.1.0 unless a test replaces version. The dispatcher tests expect that
  // string in app_info and in the cookie value.
  FakeApp() : version(*config::SemVer::parse("0.1.0")) {}

  shell::StateRegistry& states() override { return registry; }

  // Looks up the exact label and returns nullptr when there is none. The shared pointer is copied
  // out while the lock is held.
  std::shared_ptr<shell::Window> window(std::string_view label) override {
    std::lock_guard lock(mutex);
    auto found = windows.find(std::string(label));
    return found == windows.end() ? nullptr : found->second;
  }
  // Adds a window as if it had been created.
  std::shared_ptr<FakeWindow> add_window(const std::string& label) {
    // Adding a label that is already present replaces the earlier window in the map. Pointers
    // already handed out still refer to the old window.
    auto window = std::make_shared<FakeWindow>(label);
    std::lock_guard lock(mutex);
    windows[label] = window;
    return window;
  }
  shell::Result<std::shared_ptr<shell::Window>> create_window(shell::WindowOptions options) override {
    // With fail_create_window set, no window is added and only the error comes back.
    if (fail_create_window) return shell::Error{"window cannot be built"};
    // add_window takes the mutex itself, so create_window must not hold it at this point.
    auto window = add_window(options.label);
    window->options = std::move(options);
    return std::shared_ptr<shell::Window>(window);
  }
  std::shared_ptr<FakeWindow> fake_window(const std::string& label) {
    std::lock_guard lock(mutex);
    auto found = windows.find(label);
    return found == windows.end() ? nullptr : found->second;
  }

  // spawn only queues the task. Nothing runs until the test calls run_tasks, so a test can look at
  // state between dispatch and completion.
  void spawn(std::function<void()> task) override {
    std::lock_guard lock(mutex);
    tasks.push_back(std::move(task));
  }
  // Runs queued tasks (and those they queue) until none is left; answers how many ran.
  int run_tasks() {
    int ran = 0;
    for (;;) {
      std::function<void()> task;
      {
        std::lock_guard lock(mutex);
        if (tasks.empty()) return ran;
        task = std::move(tasks.front());
        tasks.pop_front();
      }
      task();
      ++ran;
    }
  }
  size_t pending_tasks() {
    std::lock_guard lock(mutex);
    return tasks.size();
  }

  // The address is recorded even when fail_open makes the call fail, so tests can check the
  // attempt itself.
  shell::Result<void> open_url(const std::string& address) override {
    std::lock_guard lock(mutex);
    opened_urls.push_back(address);
    if (fail_open) return shell::Error{"no handler"};
    return {};
  }
  shell::Result<void> open_path(const std::string& path) override {
    std::lock_guard lock(mutex);
    opened_paths.push_back(path);
    if (fail_open) return shell::Error{"no handler"};
    return {};
  }

  // Compares the path's string form exactly with the entries of executable_files, so a test must
  // insert the same spelling.
  bool executable_content(const std::filesystem::path& file) override {
    std::lock_guard lock(mutex);
    return executable_files.count(file.string()) > 0;
  }

  bool show_dialog(const shell::Dialog& dialog) override {
    std::lock_guard lock(mutex);
    dialogs.push_back(dialog);
    return dialog_answer;
  }

  void trust_certificate(const std::string& host, const std::string& pem) override {
    std::lock_guard lock(mutex);
    trusted_certificates.emplace_back(host, pem);
  }

  std::optional<std::filesystem::path> config_dir() override { return config_directory; }
  std::optional<std::filesystem::path> download_dir() override { return download_directory; }
  std::size_t download_name_limit() override { return name_limit; }
  const config::SemVer& package_version() override { return version; }
  void restart() override { ++restarts; }

  // When launch_links_error is set, it wins over launch.
  shell::Result<std::optional<std::vector<std::string>>> launch_links() override {
    if (launch_links_error) return shell::Error{*launch_links_error};
    return launch;
  }
  // Unlike the other recorders, this one does not take the mutex.
  void listen_app_links(std::function<void(const std::string&)> listener) override {
    app_link_listeners.push_back(std::move(listener));
  }

  std::mutex mutex;
  shell::StateRegistry registry;
  std::map<std::string, std::shared_ptr<FakeWindow>> windows;
  std::deque<std::function<void()>> tasks;
  std::vector<std::string> opened_urls;
  std::vector<std::string> opened_paths;
  bool fail_open = false;
  std::set<std::string> executable_files;
  bool fail_create_window = false;
  std::vector<shell::Dialog> dialogs;
  bool dialog_answer = false;
  std::vector<std::pair<std::string, std::string>> trusted_certificates;  // host, PEM
  std::optional<std::filesystem::path> config_directory;
  std::optional<std::filesystem::path> download_directory;
  std::size_t name_limit = 255;  // NAME_MAX on Linux
  config::SemVer version;
  int restarts = 0;
  std::optional<std::vector<std::string>> launch;
  std::optional<std::string> launch_links_error;
  std::vector<std::function<void(const std::string&)>> app_link_listeners;
};

}  // namespace fake

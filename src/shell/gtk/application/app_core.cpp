// The application handle: app links, menu events, paths and restart. The
// window registry, the opener and the dialogs live beside their concerns.
#include "shell/gtk/application/app_core.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>

#include "shell/gtk/application/paths.h"
#include "shell/gtk/hook_call.h"
#include "shell/gtk/main_thread.h"
#include "shell/gtk/web/certificates.h"

namespace shell::gtk {
namespace {

// The number of threads given to Runtime, which runs the tasks passed to spawn.
constexpr unsigned WORKERS = 4;

// 128 random bits as 32 hexadecimal digits.
std::string random_key() {
  // Each draw is printed as 8 zero-padded hex digits (0x1a gives "0000001a"); part has room for
  // those 8 and the terminator.
  std::random_device source;
  std::string key;
  for (int i = 0; i < 4; ++i) {
    char part[9];
    std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(source()));
    key += part;
  }
  return key;
}

// Yields nullopt only when the variable is unset; a set but empty variable yields an empty string.
std::optional<std::string> environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

std::optional<std::filesystem::path> home() {
  std::optional<std::string> passwd_home;
  // sysconf returns -1 when there is no fixed limit, and then a 16384-byte buffer is used. If the
  // lookup fails, passwd_home stays empty.
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir)
    passwd_home = found->pw_dir;
  // Both candidates are passed on; paths::home_dir chooses between them.
  return paths::home_dir(environment("HOME"), passwd_home);
}

}  // namespace

AppCore::AppCore(Builder builder, config::Config config, std::vector<std::string> process_arguments)
    : builder_(std::move(builder)),
      config_(std::move(config)),
      process_arguments_(std::move(process_arguments)),
      invoke_key_(random_key()),
      runtime_(WORKERS) {}

// The host and the certificate text are copied into the closure, so they outlive the caller when
// the closure is posted to the main thread.
void AppCore::trust_certificate(const std::string& host, const std::string& pem) {
  // The session belongs to the main thread; start-up calls this there, so
  // the certificate holds before the first load.
  auto allow = [this, host, pem] { allow_certificate(web_data_.session.get(), host, pem); };
  if (main_thread::is_current())
    allow();
  else
    main_thread::post(std::move(allow));
}

std::optional<std::filesystem::path> AppCore::config_dir() {
  return paths::config_dir(environment("XDG_CONFIG_HOME"), home(), config_.settings.identifier);
}

std::optional<std::filesystem::path> AppCore::download_dir() {
  // GLib returns null when no download directory is known.
  const char* xdg = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  return paths::download_dir(xdg ? std::optional<std::string>(xdg) : std::nullopt, home());
}

// argv points into process_arguments_, which must stay unchanged until execv. Flushing every stdio
// stream first keeps buffered output from being lost when the process image is replaced.
void AppCore::restart() {
  std::vector<char*> argv;
  for (auto& argument : process_arguments_) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::fflush(nullptr);
  // This restarts the running binary itself, whatever argv[0] says.
  execv("/proc/self/exe", argv.data());
  // Only reached when the new program could not be started.
  std::_Exit(1);
}

void AppCore::set_application(GObjectPtr<GtkApplication> application) {
  application_ = std::move(application);
}

void AppCore::set_launch_links(std::vector<std::string> links) {
  std::lock_guard lock(mutex_);
  launch_links_ = std::move(links);
}

// This returns a copy taken under the lock; it is nullopt until set_launch_links has been called.
Result<std::optional<std::vector<std::string>>> AppCore::launch_links() {
  std::lock_guard lock(mutex_);
  return launch_links_;
}

void AppCore::listen_app_links(std::function<void(const std::string&)> listener) {
  std::lock_guard lock(mutex_);
  app_link_listeners_.push_back(std::move(listener));
}

void AppCore::deliver_app_links(const std::vector<std::string>& links) {
  // A dump with no indentation; invalid UTF-8 is replaced instead of throwing.
  const std::string payload = Json(links).dump(-1, ' ', false, Json::error_handler_t::replace);
  // The listeners are copied under the lock and called outside it, so a listener may register
  // another without deadlock. A listener added during delivery does not hear this event.
  std::vector<std::function<void(const std::string&)>> listeners;
  {
    std::lock_guard lock(mutex_);
    listeners = app_link_listeners_;
  }
  for (const auto& listener : listeners) call_hook([&] { listener(payload); });
}

void AppCore::deliver_menu_event(const std::string& id) {
  const MenuEvent event{id};
  // Every menu listener gets the same event, in registration order.
  for (const auto& listener : builder_.menu_listeners) call_hook([&] { listener(*this, event); });
}

}  // namespace shell::gtk

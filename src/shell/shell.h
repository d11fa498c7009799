// The window shell as the app core sees it: the application handle, windows
// with their webviews, the hooks a window reports to, the command bridge, the
// services (opener, dialogs, paths, app links, single instance) and the
// builder that start-up fills before the shell runs. Platform-free: the GTK4
// and WebKitGTK backend in shell/gtk implements it, tests use a fake.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/cookie.h"
#include "common/result.h"
#include "config/config.h"
#include "shell/menu_model.h"
#include "shell/state.h"
#include "url/url.h"

namespace shell {

using Json = nlohmann::ordered_json;
using common::Cookie;
using common::Error;
using common::Result;

struct Size {
  double width = 0;
  double height = 0;
};

// What the top document of a window's view is doing. Frames never report.
// - started: a load of the top document began for this address (the address
//   being loaded, not the page being left);
// - redirected: the server sent that load on to this address;
// - abandoned: the load ended before anything replaced the page (a download,
//   a cancelled load); the address is that of the page still shown;
// - finished: the load of the page at this address is complete.
enum class PageLoad { started, redirected, abandoned, finished };
enum class NewWindowResponse { allow, refuse };

// Who brought a request about: a person, with a click or a key press in the
// page, or the page's script by itself (from a timer, a fetch callback, a
// frame it embeds), which nobody may have asked for.
enum class Initiator { person, page };

// A download that the webview is about to start. The hook may replace the
// proposed destination; its answer allows or refuses the download.
struct DownloadRequested {
  url::Url url;
  std::filesystem::path destination;
  // Who asked for the download; a download the webview cannot trace to a
  // person's gesture counts as the page's own.
  Initiator initiator = Initiator::page;
};

// The destination proposed for the file name a webview suggests: that name in
// the Downloads folder. A suggestion that names no file ("", ".", "..")
// proposes no path at all, so that the policy goes by the address instead of
// taking the name of the folder the path would end in.
inline std::filesystem::path proposed_destination(
    const std::optional<std::filesystem::path>& folder, const std::string& suggested) {
  if (suggested.empty() || suggested == "." || suggested == "..") return {};
  return folder ? *folder / suggested : std::filesystem::path(suggested);
}

// Why the webview gave a download up.
enum class DownloadFailure { network, file, cancelled };

// A download that the webview has ended: successfully in its own view, or
// given up for the reason in `failure`. The sizes are those of the file:
// the bytes received, and the size the response announced, if it did.
struct DownloadFinished {
  url::Url url;
  std::optional<std::filesystem::path> path;
  bool success = false;
  DownloadFailure failure = DownloadFailure::network;
  std::uint64_t received = 0;
  std::optional<std::uint64_t> announced = std::nullopt;
};

using DownloadEvent = std::variant<DownloadRequested, DownloadFinished>;

// A download as its window's download bar is to show it: its file, how far
// it has come, and whether and how the webview has ended it.
struct DownloadStatus {
  std::filesystem::path destination;
  std::uint64_t received = 0;
  std::optional<std::uint64_t> announced = std::nullopt;
  bool ended = false;
  bool success = false;                                // once ended
  DownloadFailure failure = DownloadFailure::network;  // once ended without success
};

// One row of the download bar, worded by the app: a title, a line below it
// and the row's buttons, each with what it does. A failed row is shown as an
// error. A row with `leaves_after` goes by itself after that time; any other
// stays until its download moves on or the person closes it.
struct DownloadRow {
  enum class Action { cancel, show_in_folder, close };
  struct Button {
    std::string label;
    Action action;
  };
  std::string title;
  std::string detail;
  bool failed = false;
  std::vector<Button> buttons;
  std::optional<std::chrono::milliseconds> leaves_after;
};

// Why a load of the top document failed, as far as the app tells them apart.
enum class LoadError {
  cancelled,       // stopped, or given up for another load
  interrupted,     // became a download, or a policy kept it from going on
  refused,         // the server refused the connection
  reset,           // the connection broke off
  host_not_found,  // the name of the host could not be resolved
  timed_out,       // the server did not answer in time
  blocked_port,    // the engine never connects to this port
  tls,             // the server's certificate was not accepted
  other,
};

// What is wrong with a certificate that was not accepted.
struct TlsProblems {
  bool unknown_authority = false;  // not issued by an authority the system knows
  bool other_host = false;         // issued for another host name
  bool not_yet_valid = false;
  bool expired = false;
  bool revoked = false;
  bool insecure = false;  // an algorithm that is no longer safe
  bool other = false;

  friend bool operator==(const TlsProblems&, const TlsProblems&) = default;
};

// A server's certificate as the app shows and keeps it.
struct Certificate {
  std::string pem;
  std::vector<std::uint8_t> sha256;  // of the DER form
  std::string subject;
  std::string issuer;
  // Seconds since the epoch (UTC); absent where the certificate says nothing
  // the shell could read.
  std::optional<std::int64_t> not_before;
  std::optional<std::int64_t> not_after;
};

// A load of a window's top document that failed before anything replaced
// the page shown.
struct LoadFailure {
  url::Url address;  // the address that was being loaded
  LoadError error = LoadError::other;
  // For LoadError::tls: what is wrong, and the certificate the server sent
  // for this very load.
  TlsProblems problems;
  std::optional<Certificate> certificate;
};

// How the page of a window was asked for: a plain request, or a form's
// submission, whose request a reload would send again.
enum class ReachedBy { request, form };

// What a person can do on the app's error page.
enum class ErrorPageAction { retry, list, trust };

// The app's error page, which the window shows in place of its page: in the
// place of the page at `address` (which stays the page shown as far as the
// app's books go), until another page commits in the window. Its buttons
// report to the window's error-page hook; nothing a page does can reach them.
struct ErrorPage {
  url::Url address;
  std::string title;
  std::string place;  // the address as the person reads it
  std::vector<std::string> paragraphs;
  // Label and value, such as the facts of a certificate.
  std::vector<std::pair<std::string, std::string>> details;
  struct Button {
    ErrorPageAction action;
    std::string label;
  };
  // In order; the first takes the keyboard focus.
  std::vector<Button> buttons;
};

// A window with its webview. Every request may be made from any thread; the
// backend carries it out on the main thread, and its outcome is not reported
// back: the app ignores the outcome of each of these.
class Window {
 public:
  virtual ~Window() = default;

  virtual const std::string& label() const = 0;
  virtual void unminimize() = 0;
  virtual void set_focus() = 0;
  virtual void navigate(const url::Url& address) = 0;
  virtual void eval(const std::string& script) = 0;
  virtual void reload() = 0;
  virtual void set_zoom(double factor) = 0;
  virtual void set_cookie(const Cookie& cookie) = 0;
  // Shows the app's error page over the view in place of its page (replacing
  // one shown already). A reload while it shows is the page's retry.
  virtual void show_error_page(ErrorPage page) = 0;
};

// The hooks of a window; each runs on the main thread.
struct WindowHooks {
  // true lets the webview go to the address, false cancels the navigation.
  // Asked for the top document and for every frame alike, with nothing to
  // tell them apart: what only the top document may do belongs in page_load.
  std::function<bool(const url::Url&, Initiator)> navigation;
  std::function<void(Window&, PageLoad, const url::Url&)> page_load;
  std::function<bool(Window&, DownloadEvent&)> download;
  // The row that the window's download bar shows for a download whose
  // destination the download hook chose; nothing removes the row. Without
  // this hook the window has no download bar.
  std::function<std::optional<DownloadRow>(const DownloadStatus&)> download_row;
  // Every new-window request of the view's pages, those their scripts make
  // without a click too.
  std::function<NewWindowResponse(const url::Url&, Initiator)> new_window;
  // The process that renders the window's page ended abnormally, with the
  // page at this address shown or loading; the page is gone until something
  // loads it again.
  std::function<void(Window&, const url::Url&, ReachedBy)> page_process_ended;
  // The load of the top document failed before it replaced the page. true:
  // the hook has the window show an error page in place of the page at the
  // failed address, which stays the page being shown; false: the page shown
  // before stays, and page_load hears that the load was abandoned.
  std::function<bool(Window&, const LoadFailure&)> load_failed;
  // A person pressed a button of the error page the window shows (or asked
  // for a reload while it showed: retry).
  std::function<void(Window&, ErrorPageAction)> error_page;
  // The window's title while it shows the page at this address, which gave
  // itself this title ("" for none). Asked whenever the page's title
  // changes; without it the window keeps the title it was created with.
  std::function<std::string(const url::Url& page, const std::string& page_title)> title;
};

struct WindowOptions {
  std::string label;
  std::string url;  // an absolute address, such as config::START_PAGE
  std::string title;
  Size inner_size;
  std::optional<Size> min_inner_size;
  WindowHooks hooks;
};

struct Dialog {
  enum class Kind { info, warning, error };
  std::string title;
  std::string text;
  Kind kind = Kind::info;
  // Absent: one OK button. Present: the labels of a confirming and a
  // cancelling button.
  std::optional<std::pair<std::string, std::string>> buttons;
};

// What a page asks to use. A request for the camera and the microphone at
// once is one kind of its own.
enum class Permission {
  notifications,
  microphone,
  camera,
  camera_and_microphone,
  screen,
  location,
  clipboard,
  device_list,
};

// A page's request as the shell reports it: WebKit names neither the frame
// nor its origin, so the address is that of the window's top document.
struct PermissionRequest {
  Permission kind = Permission::notifications;
  url::Url page;
};

// The app's answer to a permission request: allowed, denied, or a question
// for the person, whose answer the shell hands to `answered`. A request whose
// page goes away before the person answers is denied without a word to
// `answered`: nobody answered it.
struct PermissionDecision {
  enum class Answer { allow, deny, ask };
  Answer answer = Answer::deny;
  Dialog question;                             // ask only
  std::function<void(bool allowed)> answered;  // ask only
};

// What pages may use, decided by the app for every window of the shell: the
// window `main` and the windows opened for its pages alike (the window tells
// which). Unset, every request is denied and no page may notify.
struct PermissionPolicy {
  std::function<PermissionDecision(Window& window, const PermissionRequest& request)> decide;
  // The origins whose pages may notify, as ASCII serialisations
  // ("https://a.example"). Asked for each web process as it starts, which
  // reads a page's permission from this list without asking anybody.
  std::function<std::vector<std::string>()> notification_origins;
};

// One call of the command bridge that the gate has admitted.
struct CommandRequest {
  std::string name;
  // A JSON value (normally an object), or raw bytes.
  std::variant<Json, std::vector<std::uint8_t>> args = Json::object();
  std::shared_ptr<Window> window;
  // Answers the call exactly once, from any thread: a JSON value, or an
  // error text that the page's promise is rejected with.
  std::function<void(Result<Json>)> respond;
};

// The application handle. It lives until the process ends, so hooks and
// background tasks may keep a reference to it.
class App {
 public:
  virtual ~App() = default;

  virtual StateRegistry& states() = 0;
  template <class T>
  T* state() {
    return states().try_get<T>();
  }

  // The window with this label, or null. Any thread.
  virtual std::shared_ptr<Window> window(std::string_view label) = 0;
  // Creates a window with its webview. On the main thread, or from a worker,
  // which then waits until the main thread has built it.
  virtual Result<std::shared_ptr<Window>> create_window(WindowOptions options) = 0;

  // The asynchronous runtime: runs the task on a worker thread; nobody waits.
  virtual void spawn(std::function<void()> task) = 0;

  // The opener: hands an address, or a file, to the system's default handler.
  virtual Result<void> open_url(const std::string& address) = 0;
  virtual Result<void> open_path(const std::string& path) = 0;
  // Whether the file would run, install or launch software when opened
  // (programs, scripts, packages, launchers, browser add-ons, and HTML, SVG,
  // XML and web archives, which run scripts in a browser): such files are
  // never handed to the opener.
  virtual bool executable_content(const std::filesystem::path& file) = 0;

  // Shows a message dialog (displayed by the main thread) and blocks the
  // calling worker until it is closed. true only for the confirming button.
  // The dialog is modal to the window "main" while that window is open.
  virtual bool show_dialog(const Dialog& dialog) = 0;

  // The network session accepts exactly this certificate (PEM) from the
  // host, from now until the process ends, whatever else is wrong with it.
  virtual void trust_certificate(const std::string& host, const std::string& pem) = 0;

  // The app's per-user configuration directory and the Downloads folder.
  virtual std::optional<std::filesystem::path> config_dir() = 0;
  virtual std::optional<std::filesystem::path> download_dir() = 0;
  // The longest name, in bytes, that a download's file may be given: the file
  // system's limit, less what the webview appends to the name while it
  // writes the file.
  virtual std::size_t download_name_limit() = 0;

  virtual const config::SemVer& package_version() = 0;

  // Ends the process and starts the app anew.
  virtual void restart() = 0;

  // App links: those the process was launched with (nothing, or a list),
  // and a listener for deliveries while the app runs (a JSON array of
  // address strings as text), called on the main thread.
  virtual Result<std::optional<std::vector<std::string>>> launch_links() = 0;
  virtual void listen_app_links(std::function<void(const std::string& payload)> listener) = 0;
};

// What start-up registers before the shell is built.
struct Builder {
  enum class Service { single_instance, dialog, app_link, opener };
  using SingleInstanceCallback =
      std::function<void(App&, std::vector<std::string> args, std::string cwd)>;

  struct ServiceEntry {
    Service kind;
    SingleInstanceCallback on_second_launch;  // single_instance only
  };

  std::vector<ServiceEntry> services;
  StateRegistry states;
  // Set when a type was registered twice: building then fails.
  std::optional<std::string> duplicate_state;
  std::function<Result<Menu>(App&)> menu_factory;
  std::vector<std::function<void(App&, const MenuEvent&)>> menu_listeners;
  // Answers whether it handled the request; a handled request is answered
  // through its responder exactly once, an unhandled one is left untouched.
  std::function<bool(App&, CommandRequest&)> command_handler;
  std::function<Result<void>(App&)> setup;
  // Made once the application handle exists.
  std::function<PermissionPolicy(App&)> permissions;

  template <class T>
  void manage(std::shared_ptr<T> object) {
    if (!states.manage(std::move(object)) && !duplicate_state)
      duplicate_state = std::string("state registered twice: ") + typeid(T).name();
  }
};

// A built shell, ready to run its event loop.
class Shell {
 public:
  virtual ~Shell() = default;
  // Runs the event loop on the calling thread until the app quits; answers
  // the exit status.
  virtual int run() = 0;
};

using BuildShell = Result<std::unique_ptr<Shell>> (*)(Builder&&, config::Config&&);

}  // namespace shell

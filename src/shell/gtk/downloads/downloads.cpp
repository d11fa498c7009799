// One tracker per download: it asks the hook for the destination, then
// reports the end exactly once, although WebKit emits "failed" and then
// "finished" for a failed download. A download the hook refused is cancelled
// and reports no end: the app made no record of it, and an end event would
// take the record of another download of the same address.
#include "shell/gtk/downloads/downloads.h"

#include <climits>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "shell/gtk/hook_call.h"
#include "shell/gtk/window/window.h"

namespace shell::gtk {
namespace {

struct Tracker {
  std::weak_ptr<GtkWindowHandle> window;
  std::string address;
  bool allowed = false;
  bool reported = false;
};

void free_tracker(gpointer data) { delete static_cast<Tracker*>(data); }

gboolean on_decide_destination(WebKitDownload* download, const char* suggested, gpointer data) {
  auto& tracker = *static_cast<Tracker*>(data);
  auto window = tracker.window.lock();
  auto address = url::parse(tracker.address);
  if (!window || !window->open() || !address) {
    webkit_download_cancel(download);
    return TRUE;
  }
  const std::string name = suggested ? suggested : "";
  auto folder = window->app().download_dir();
  DownloadEvent event = DownloadRequested{*address, proposed_destination(folder, name)};
  const bool allow = call_hook(false, [&] { return window->hooks().download(*window, event); });
  if (!allow) {
    webkit_download_cancel(download);
    return TRUE;
  }
  tracker.allowed = true;
  const std::string destination = std::get<DownloadRequested>(event).destination.string();
  webkit_download_set_destination(download, destination.c_str());
  return TRUE;
}

void report_end(WebKitDownload* download, Tracker& tracker, bool success) {
  if (!tracker.allowed || tracker.reported) return;
  tracker.reported = true;
  auto window = tracker.window.lock();
  auto address = url::parse(tracker.address);
  if (!window || !address) return;
  std::optional<std::filesystem::path> path;
  if (const char* destination = webkit_download_get_destination(download)) path = destination;
  DownloadEvent event = DownloadFinished{*address, path, success};
  call_hook([&] { window->hooks().download(*window, event); });
}

void on_failed(WebKitDownload* download, GError*, gpointer data) {
  report_end(download, *static_cast<Tracker*>(data), false);
}

void on_finished(WebKitDownload* download, gpointer data) {
  report_end(download, *static_cast<Tracker*>(data), true);
}

void on_download_started(WebKitNetworkSession*, WebKitDownload* download, gpointer data) {
  auto& app = *static_cast<AppCore*>(data);
  auto window = app.window_of_view(webkit_download_get_web_view(download));
  // Downloads of views without a download hook keep WebKit's own handling.
  if (!window || !window->hooks().download) return;
  const char* uri = webkit_uri_request_get_uri(webkit_download_get_request(download));
  auto* tracker = new Tracker{window, uri ? uri : ""};
  // The download owns the tracker; the handlers die with the download.
  g_object_set_data_full(G_OBJECT(download), "shell-download-tracker", tracker, free_tracker);
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), tracker);
  g_signal_connect(download, "failed", G_CALLBACK(on_failed), tracker);
  g_signal_connect(download, "finished", G_CALLBACK(on_finished), tracker);
}

}  // namespace

std::size_t AppCore::download_name_limit() {
  // WebKit writes a download under its destination's name with this suffix
  // and renames the file when the download has finished, so the suffix must
  // fit beside the name.
  constexpr std::string_view in_progress_suffix = ".wkdownload";
  return NAME_MAX - in_progress_suffix.size();
}

void watch_downloads(AppCore& app) {
  g_signal_connect(app.web_data().session.get(), "download-started",
                   G_CALLBACK(on_download_started), &app);
}

}  // namespace shell::gtk

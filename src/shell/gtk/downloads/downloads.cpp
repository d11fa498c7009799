// One tracker per download: it asks the hook for the destination, shows the
// download in its window's download bar while it runs, then reports the end
// exactly once, although WebKit emits "failed" and then "finished" for a
// failed download. A download the hook refused is cancelled and reports no
// end: the app made no record of it, and an end event would take the record
// of another download of the same address. Downloads still running when the
// app quits are cancelled and leave no file behind.
#include "shell/gtk/downloads/downloads.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "shell/gtk/downloads/download_bar.h"
#include "shell/gtk/hook_call.h"
#include "shell/gtk/window/window.h"

namespace shell::gtk {
namespace {

// WebKit writes a download under its destination's name with this suffix
// and renames the file when the download has finished.
constexpr std::string_view IN_PROGRESS_SUFFIX = ".wkdownload";
constexpr const char* TRACKER_KEY = "shell-download-tracker";
// The bar's progress changes at most this often (microseconds).
constexpr gint64 PROGRESS_INTERVAL = 250'000;

// The downloads that went ahead and have not ended, for the quit. Made once
// and kept until the process ends, like the application handle.
struct Running {
  std::vector<GObjectPtr<WebKitDownload>> downloads;
};

struct Tracker {
  Running& running;
  std::weak_ptr<GtkWindowHandle> window;
  std::string address;
  Initiator initiator = Initiator::page;
  bool allowed = false;
  bool reported = false;
  std::filesystem::path destination = {};
  std::optional<std::uint64_t> announced = std::nullopt;
  gint64 progress_shown_at = 0;
};

struct Watch {
  AppCore& app;
  Running running;
};

void free_tracker(gpointer data) { delete static_cast<Tracker*>(data); }

// The file's size as the response announced it: its Content-Length, unless
// a content coding (gzip and the like) makes that the size of the coded
// body rather than of the file that WebKit writes.
std::optional<std::uint64_t> announced_size(WebKitDownload* download) {
  WebKitURIResponse* response = webkit_download_get_response(download);
  SoupMessageHeaders* headers = response ? webkit_uri_response_get_http_headers(response) : nullptr;
  if (!headers || soup_message_headers_get_encoding(headers) != SOUP_ENCODING_CONTENT_LENGTH)
    return std::nullopt;
  const char* coding = soup_message_headers_get_one(headers, "Content-Encoding");
  if (coding && g_ascii_strcasecmp(coding, "identity") != 0) return std::nullopt;
  return soup_message_headers_get_content_length(headers);
}

DownloadStatus status_of(WebKitDownload* download, const Tracker& tracker) {
  return DownloadStatus{tracker.destination, webkit_download_get_received_data_length(download),
                        tracker.announced};
}

// The download's row as the window's hook words it; no row removes it.
void show_row(WebKitDownload* download, const Tracker& tracker, const DownloadStatus& status) {
  auto window = tracker.window.lock();
  if (!window || !window->open() || !window->hooks().download_row) return;
  auto row =
      call_hook(std::optional<DownloadRow>(), [&] { return window->hooks().download_row(status); });
  if (row)
    show_download_row(*window, download, *row, status.destination);
  else
    remove_download_row(*window, download);
}

void stop_running(Running& running, WebKitDownload* download) {
  std::erase_if(running.downloads, [&](const auto& each) { return each.get() == download; });
}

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
  DownloadEvent event =
      DownloadRequested{*address, proposed_destination(folder, name), tracker.initiator};
  const bool allow = call_hook(false, [&] { return window->hooks().download(*window, event); });
  if (!allow) {
    webkit_download_cancel(download);
    return TRUE;
  }
  tracker.allowed = true;
  tracker.destination = std::get<DownloadRequested>(event).destination;
  tracker.announced = announced_size(download);
  tracker.running.downloads.push_back(GObjectPtr<WebKitDownload>::retain(download));
  webkit_download_set_destination(download, tracker.destination.c_str());
  show_row(download, tracker, status_of(download, tracker));
  return TRUE;
}

void on_received_data(WebKitDownload* download, guint64, gpointer data) {
  auto& tracker = *static_cast<Tracker*>(data);
  if (!tracker.allowed || tracker.reported) return;
  const gint64 now = g_get_monotonic_time();
  if (now - tracker.progress_shown_at < PROGRESS_INTERVAL) return;
  tracker.progress_shown_at = now;
  show_row(download, tracker, status_of(download, tracker));
}

void report_end(WebKitDownload* download, Tracker& tracker, bool success, DownloadFailure failure) {
  if (!tracker.allowed || tracker.reported) return;
  tracker.reported = true;
  // The list may hold the last reference but one; the tracker lives as long
  // as the download.
  auto keep = GObjectPtr<WebKitDownload>::retain(download);
  stop_running(tracker.running, download);
  DownloadStatus status = status_of(download, tracker);
  status.ended = true;
  status.success = success;
  status.failure = failure;
  auto window = tracker.window.lock();
  auto address = url::parse(tracker.address);
  if (!window || !address) return;
  std::optional<std::filesystem::path> path;
  if (const char* destination = webkit_download_get_destination(download)) path = destination;
  DownloadEvent event =
      DownloadFinished{*address, path, success, failure, status.received, status.announced};
  call_hook([&] { window->hooks().download(*window, event); });
  show_row(download, tracker, status);
}

void on_failed(WebKitDownload* download, GError* error, gpointer data) {
  DownloadFailure failure = DownloadFailure::network;
  if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER))
    failure = DownloadFailure::cancelled;
  else if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_DESTINATION))
    failure = DownloadFailure::file;
  report_end(download, *static_cast<Tracker*>(data), false, failure);
}

void on_finished(WebKitDownload* download, gpointer data) {
  report_end(download, *static_cast<Tracker*>(data), true, DownloadFailure::network);
}

void on_download_started(WebKitNetworkSession*, WebKitDownload* download, gpointer data) {
  auto& watch = *static_cast<Watch*>(data);
  auto window = watch.app.window_of_view(webkit_download_get_web_view(download));
  // Downloads of views without a download hook keep WebKit's own handling.
  if (!window || !window->hooks().download) return;
  const char* uri = webkit_uri_request_get_uri(webkit_download_get_request(download));
  const std::string address = uri ? uri : "";
  auto* tracker =
      new Tracker{watch.running, window, address, window->navigation_initiator(address)};
  // The download owns the tracker; the handlers die with the download.
  g_object_set_data_full(G_OBJECT(download), TRACKER_KEY, tracker, free_tracker);
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), tracker);
  g_signal_connect(download, "received-data", G_CALLBACK(on_received_data), tracker);
  g_signal_connect(download, "failed", G_CALLBACK(on_failed), tracker);
  g_signal_connect(download, "finished", G_CALLBACK(on_finished), tracker);
}

// The app quits: the downloads still running are cancelled, and what they
// wrote so far (WebKit's placeholder under the name and the partial data
// beside it) is removed now, since the process will not hear of the
// cancellation any more.
void on_shutdown(GApplication*, gpointer data) {
  auto& watch = *static_cast<Watch*>(data);
  const auto running = std::move(watch.running.downloads);
  for (const auto& download : running) {
    auto* tracker = static_cast<Tracker*>(g_object_get_data(G_OBJECT(download.get()), TRACKER_KEY));
    if (!tracker) continue;
    tracker->reported = true;
    webkit_download_cancel(download.get());
    std::error_code ignored;
    std::filesystem::path partial = tracker->destination;
    partial += IN_PROGRESS_SUFFIX;
    std::filesystem::remove(partial, ignored);
    std::filesystem::remove(tracker->destination, ignored);
  }
}

}  // namespace

std::size_t AppCore::download_name_limit() {
  // The suffix of the file being written must fit beside the name.
  return NAME_MAX - IN_PROGRESS_SUFFIX.size();
}

void watch_downloads(AppCore& app) {
  auto* watch = new Watch{app, {}};
  g_signal_connect(app.web_data().session.get(), "download-started",
                   G_CALLBACK(on_download_started), watch);
  g_signal_connect(app.application(), "shutdown", G_CALLBACK(on_shutdown), watch);
}

}  // namespace shell::gtk

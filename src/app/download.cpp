// The download policy: choosing the file name and a free destination in the
// Downloads folder, keeping the list of downloads in flight, and opening a
// finished download or removing what one that broke off left.
#include "app/download.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "url/percent_encoding.h"

namespace download {
namespace {

namespace fs = std::filesystem;

// Every download of the process passes through this list.
Targets TARGETS;

constexpr std::string_view kFallbackName = "Tolva-Download";

// The last component of the proposed destination when that is a file name.
// Trailing separators and "." are not components, so "a/b.pdf/" ends in
// "b.pdf"; a path ending in the root or ".." ends in no name.
std::optional<std::string> proposed_name(const fs::path& destination) {
  fs::path last;
  for (const auto& part : destination)
    if (!part.empty() && part != ".") last = part;
  if (last.empty() || last.has_root_directory() || last == "..") return std::nullopt;
  return url::valid_utf8(last.native());
}

// The last segment of the address's path as the serialised address writes
// it (escapes kept). An opaque path, such as that of a data: address, has
// no segments.
std::optional<std::string> last_segment(const url::Url& address) {
  if (address.has_opaque_path()) return std::nullopt;
  const std::string path = address.pathname();
  if (path.empty() || path.front() != '/') return std::nullopt;
  return path.substr(path.rfind('/') + 1);
}

std::string file_name(const shell::DownloadRequested& request) {
  auto name = proposed_name(request.destination);
  if (!name) name = last_segment(request.url);
  if (!name || name->empty()) return std::string(kFallbackName);
  return *name;
}

// Stem and extension text (the extension with its "."): split at the last
// ".", unless that is the name's first character, as in ".env".
std::pair<std::string, std::string> split_name(const std::string& name) {
  const auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return {name, ""};
  return {name.substr(0, dot), name.substr(dot)};
}

// The text cut to at most `bytes` bytes, never inside a UTF-8 sequence (the
// name is valid UTF-8: repaired, or taken from a serialised URL).
std::string cut_utf8(std::string_view text, std::size_t bytes) {
  if (text.size() <= bytes) return std::string(text);
  std::size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end));
}

// Stem, counter suffix (" (n)" or nothing) and extension joined, the stem
// shortened so that the name takes at most `limit` bytes: a name the file
// system refuses would make the download fail unseen. An "extension" that
// leaves no room for the stem is cut like the rest of the name.
std::string fitted_name(const std::string& stem, const std::string& suffix,
                        const std::string& extension, std::size_t limit) {
  if (stem.size() + suffix.size() + extension.size() <= limit) return stem + suffix + extension;
  if (suffix.size() + extension.size() < limit) {
    std::string cut = cut_utf8(stem, limit - suffix.size() - extension.size());
    if (!cut.empty()) return cut + suffix + extension;
  }
  if (suffix.size() < limit) return cut_utf8(stem + extension, limit - suffix.size()) + suffix;
  return stem + suffix + extension;  // no room to make: the name as it is
}

// Something exists at the path (links followed). A failing query counts as
// nothing there.
bool occupied(const fs::path& path) {
  std::error_code error;
  return fs::exists(path, error);
}

// The destinations of the downloads in flight. A download that has not yet
// created its file still owns its name, so a second download of the same
// name must not be given it.
std::vector<fs::path> reserved(Targets& targets) {
  std::vector<fs::path> destinations;
  auto list = targets.lock();
  if (list.poisoned()) return destinations;  // poisoned: no download is recorded as in flight
  for (const auto& record : *list) destinations.push_back(record.destination);
  return destinations;
}

fs::path free_destination(const fs::path& folder, const std::string& name, std::size_t limit,
                          const std::vector<fs::path>& in_flight) {
  const auto taken = [&](const fs::path& candidate) {
    for (const auto& destination : in_flight)
      if (destination == candidate) return true;
    return occupied(candidate);
  };
  const auto [stem, extension] = split_name(name);
  fs::path candidate = folder / fitted_name(stem, "", extension, limit);
  for (std::int32_t n = 2; taken(candidate); ++n)
    candidate = folder / fitted_name(stem, " (" + std::to_string(n) + ")", extension, limit);
  return candidate;
}

bool requested(shell::App& app, shell::DownloadRequested& request, Targets& targets) {
  const auto folder = app.download_dir();
  if (!folder) return false;
  // A fresh account may have no Downloads folder yet, and the webview does
  // not create one: the download would fail unseen. If making it fails, the
  // download fails as it would have.
  std::error_code ignored;
  fs::create_directories(*folder, ignored);
  auto destination =
      free_destination(*folder, file_name(request), app.download_name_limit(), reserved(targets));
  request.destination = destination;
  auto list = targets.lock();
  if (list.poisoned()) return true;  // poisoned: the download goes ahead unrecorded
  list->push_back(Record{request.url, std::move(destination), request.initiator});
  return true;
}

// The record of the download that ended: the one of its address and file.
// An event that names no file the app chose takes the oldest record of its
// address.
std::optional<Record> take_record(const shell::DownloadFinished& done, Targets& targets) {
  const std::string address = done.url.href();
  auto list = targets.lock();
  if (list.poisoned()) return std::nullopt;  // poisoned: nothing is looked up or removed
  auto found = list->end();
  for (auto record = list->begin(); record != list->end(); ++record) {
    if (record->url.href() != address) continue;
    if (found == list->end()) found = record;
    if (done.path && record->destination == *done.path) {
      found = record;
      break;
    }
  }
  if (found == list->end()) return std::nullopt;
  Record record = std::move(*found);
  list->erase(found);
  return record;
}

bool finished(shell::App& app, const shell::DownloadFinished& done, Targets& targets,
              app::Throttle& unprompted_openings, app::Throttle::Clock::time_point now) {
  const auto record = take_record(done, targets);
  if (!record) return true;
  const fs::path& destination = record->destination;
  if (!complete(done.success, done.received, done.announced)) {
    // What was written under the download's name is not the file: the
    // webview's empty placeholder, or the part that arrived. A file error may
    // mean that the name was taken before the webview came to create its
    // file, and that file is not the download's.
    std::error_code ignored;
    if (done.success || done.failure != shell::DownloadFailure::file)
      fs::remove(destination, ignored);
    return true;
  }
  // Downloaded programs, scripts, packages, launchers, add-ons and what a
  // browser runs as a page stay in the Downloads folder unopened: any page
  // can start a download without a click, and opening them would run code
  // from the web unchecked.
  if (app.executable_content(destination)) return true;
  if (record->initiator == shell::Initiator::page && !unprompted_openings.pass(now)) return true;
  (void)app.open_path(url::valid_utf8(destination.native()));  // an opener error is dropped
  return true;
}

}  // namespace

bool complete(bool success, std::uint64_t received, std::optional<std::uint64_t> announced) {
  return success && (!announced || received >= *announced);
}

bool download(shell::App& app, shell::DownloadEvent& event, Targets& targets,
              app::Throttle& unprompted_openings, app::Throttle::Clock::time_point now) {
  return std::visit(
      [&](auto& happened) {
        if constexpr (std::is_same_v<std::decay_t<decltype(happened)>, shell::DownloadRequested>)
          return requested(app, happened, targets);
        else
          return finished(app, happened, targets, unprompted_openings, now);
      },
      event);
}

bool download(shell::App& app, shell::DownloadEvent& event, app::Throttle& unprompted_openings,
              app::Throttle::Clock::time_point now) {
  return download(app, event, TARGETS, unprompted_openings, now);
}

}  // namespace download

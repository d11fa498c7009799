// The download policy of the window "main": where a download lands in the
// Downloads folder (a name that replaces nothing, not even a download still
// in flight), and opening the finished file with the system's default
// application unless it would run, install or launch software, or a page
// started it by itself soon after another one that was opened; a download
// that broke off leaves nothing under its name.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "app/throttle.h"
#include "common/guarded.h"
#include "shell/shell.h"
#include "url/url.h"

namespace download {

// A download in flight: the address it was requested from, the path it was
// given, and who asked for it.
struct Record {
  url::Url url;
  std::filesystem::path destination;
  shell::Initiator initiator = shell::Initiator::page;
};

// Of the downloads that pages start by themselves, without a person's click
// or key press, one is opened every ten seconds; the others are only saved.
// A page could otherwise start a hundred downloads and have each opened.
inline constexpr app::Throttle::Clock::duration UNPROMPTED_OPENING_PERIOD =
    std::chrono::seconds(10);

// The downloads in flight, oldest first. The process-wide list behind
// `download` lives in download.cpp and is reached only through it.
using Targets = common::Guarded<std::vector<Record>>;

// Whether a download that the webview ended holds the whole file: it
// succeeded and received at least the size the response announced. A
// webview reports a response that broke off early as a success when the
// server closed the connection in an orderly way.
bool complete(bool success, std::uint64_t received, std::optional<std::uint64_t> announced);

// The download hook's policy, on the main thread. For a requested download
// it replaces the proposed destination by a free path in the Downloads
// folder and answers true, or answers false (the download is refused) when
// there is no Downloads folder. For a finished download it forgets its
// record (that of its address and file, else the oldest of its address) and
// opens the destination when the download is complete, one that a page
// started by itself only when `unprompted_openings` lets it through at
// `now`; a download that is not complete leaves no file under its name and
// is not opened. It always answers true.
bool download(shell::App& app, shell::DownloadEvent& event, app::Throttle& unprompted_openings,
              app::Throttle::Clock::time_point now);

// The same policy against the given list instead of the process-wide one,
// so that tests can start from a fresh (or poisoned) list of their own.
bool download(shell::App& app, shell::DownloadEvent& event, Targets& targets,
              app::Throttle& unprompted_openings, app::Throttle::Clock::time_point now);

}  // namespace download

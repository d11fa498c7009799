// The download policy of the window "main": where a download lands in the
// Downloads folder (a name that replaces nothing, not even a download still
// in flight), and opening the finished file with the system's default
// application unless it would run, install or launch software; a download
// that broke off leaves nothing under its name.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "common/guarded.h"
#include "shell/shell.h"
#include "url/url.h"

namespace download {

// A download in flight: the address it was requested from and the path it
// was given.
struct Record {
  url::Url url;
  std::filesystem::path destination;
};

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
// opens the destination when the download is complete; a download that is
// not leaves no file under its name and is not opened. It always answers
// true.
bool download(shell::App& app, shell::DownloadEvent& event);

// The same policy against the given list instead of the process-wide one,
// so that tests can start from a fresh (or poisoned) list of their own.
bool download(shell::App& app, shell::DownloadEvent& event, Targets& targets);

}  // namespace download

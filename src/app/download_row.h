// What the main window's download bar says about a download: its name and
// progress while it runs, "Fertig" when it is complete, the failure and its
// reason when it is not, and the buttons each row offers.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "shell/shell.h"

namespace download {

// How long a finished download's row stays before it leaves by itself.
constexpr std::chrono::milliseconds FINISHED_ROW_STAYS{8000};

// A size in megabytes (10^6 bytes) with one decimal and a decimal comma,
// rounded down so that a running download never shows the full size:
// "3,4 MB".
std::string megabytes(std::uint64_t bytes);

// "3,4 MB von 12,0 MB", or the received size alone when the response
// announced none.
std::string progress_text(std::uint64_t received, std::optional<std::uint64_t> announced);

// The row for the download, or nothing for one that the person cancelled.
std::optional<shell::DownloadRow> row(const shell::DownloadStatus& status);

}  // namespace download

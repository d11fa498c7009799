// The download bar's rows, worded from the state of each download.
#include "app/download_row.h"

#include <utility>

#include "app/download.h"
#include "url/percent_encoding.h"

namespace download {
namespace {

using Action = shell::DownloadRow::Action;

// A hundred thousand bytes is one tenth of a decimal megabyte.
constexpr std::uint64_t BYTES_PER_TENTH = 100'000;

// Only a failed file write gets the storage message; every other incomplete end, including a
// "success" short of the announced size, is worded as a broken connection.
std::string reason(const shell::DownloadStatus& status) {
  if (status.ended && !status.success && status.failure == shell::DownloadFailure::file)
    return "Die Datei ließ sich nicht im Download-Ordner speichern.";
  return "Die Verbindung brach nach " + progress_text(status.received, status.announced) +
         " ab. Lade die Datei noch einmal herunter.";
}

}  // namespace

// Truncates to whole tenths with a decimal comma: 1,234,567 bytes gives 12 tenths, so "1,2 MB";
// 99,999 bytes gives "0,0 MB".
std::string megabytes(std::uint64_t bytes) {
  const std::uint64_t tenths = bytes / BYTES_PER_TENTH;
  return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10) + " MB";
}

std::string progress_text(std::uint64_t received, std::optional<std::uint64_t> announced) {
  // Without an announced size only the received amount shows; with 250,000 of 1,000,000 bytes it
  // reads "0,2 MB von 1,0 MB".
  if (!announced) return megabytes(received);
  return megabytes(received) + " von " + megabytes(*announced);
}

std::optional<shell::DownloadRow> row(const shell::DownloadStatus& status) {
  const std::string name = url::valid_utf8(status.destination.filename().native());
  shell::DownloadRow shown;
  if (!status.ended) {
    shown.title = name;
    shown.detail = progress_text(status.received, status.announced);
    shown.buttons = {{"Abbrechen", Action::cancel}};
    return shown;
  }
  // A cancelled download gets no row at all; only a finished row is given a time to leave.
  if (!status.success && status.failure == shell::DownloadFailure::cancelled) return std::nullopt;
  if (complete(status.success, status.received, status.announced)) {
    shown.title = name;
    shown.detail = "Fertig";
    shown.buttons = {{"Im Ordner zeigen", Action::show_in_folder}};
    shown.leaves_after = FINISHED_ROW_STAYS;
    return shown;
  }
  shown.title = "Download fehlgeschlagen: " + name;
  shown.detail = reason(status);
  shown.failed = true;
  shown.buttons = {{"Schließen", Action::close}};
  return shown;
}

}  // namespace download

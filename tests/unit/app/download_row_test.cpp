// What the download bar says: the progress in megabytes with a decimal
// comma, whether an ended download counts as complete, and the row each
// state of a download gets.
#include "app/download_row.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/download.h"

namespace {

using shell::DownloadFailure;
using shell::DownloadRow;
using shell::DownloadStatus;
using Action = DownloadRow::Action;

constexpr std::uint64_t MB = 1'000'000;
// 12 * MIB is 12 582 912 bytes, which the table expects as "12,5 MB". This shows the text divides
// by 10^6, not by 1024 * 1024.
constexpr std::uint64_t MIB = 1024 * 1024;

// The table expects truncation to one decimal, not rounding. For example, 3 499 999 bytes is
// 3.499999 MB and shows "3,4", and 11 999 999 shows "11,9". UINT64_MAX, which is 18 446 744 073
// 709 551 615 bytes, keeps all its integer digits and shows ",5".
TEST(DownloadRowTest, ProgressInMegabytesWithOneDecimalAndADecimalComma) {
  struct Case {
    std::uint64_t received;
    std::optional<std::uint64_t> announced;
    std::string text;
  };
  // With an announced size the text is "received von announced", and without one it is the
  // received part alone. An announced size of zero still prints "0,0 MB".
  const std::vector<Case> cases = {
      {3'400'000, 12 * MB, "3,4 MB von 12,0 MB"},
      // Rounded down: a running download never shows its full size.
      {3'499'999, 12 * MB, "3,4 MB von 12,0 MB"},
      {11'999'999, 12 * MB, "11,9 MB von 12,0 MB"},
      {12 * MIB, 12 * MIB, "12,5 MB von 12,5 MB"},
      {0, 12 * MB, "0,0 MB von 12,0 MB"},
      {99'999, 100'000, "0,0 MB von 0,1 MB"},
      {0, 0, "0,0 MB von 0,0 MB"},
      // Units: a megabyte is 10^6 bytes, as the desktop's file manager counts.
      {MB, std::nullopt, "1,0 MB"},
      {MIB, std::nullopt, "1,0 MB"},
      {10 * MIB, std::nullopt, "10,4 MB"},
      {4'700 * MB + 50'000, std::nullopt, "4700,0 MB"},
      {UINT64_MAX, std::nullopt, "18446744073709,5 MB"},
      // No size announced: the received size alone.
      {0, std::nullopt, "0,0 MB"},
      {3'450'000, std::nullopt, "3,4 MB"},
  };
  for (const auto& c : cases) {
    // The first two rows expect the same text, so a failure under that label may come from either
    // of them.
    SCOPED_TRACE(c.text);
    EXPECT_EQ(download::progress_text(c.received, c.announced), c.text);
  }
}

// The table makes completeness received >= announced on a successful end. For example, 12 MB + 1
// against 12 MB counts and 12 MB - 1 does not. With no announced size, any successful end counts,
// and an unsuccessful end never counts, whatever arrived.
TEST(DownloadRowTest, CompleteOnlyWhenSuccessfulAndEverythingAnnouncedArrived) {
  struct Case {
    bool success;
    std::uint64_t received;
    std::optional<std::uint64_t> announced;
    bool complete;
  };
  const std::vector<Case> cases = {
      {true, 12 * MB, 12 * MB, true},      {true, 12 * MB + 1, 12 * MB, true},
      {true, 12 * MB - 1, 12 * MB, false}, {true, 1 * MB, 12 * MB, false},
      {true, 0, 12 * MB, false},           {true, 0, 0, true},
      {true, 0, std::nullopt, true},       {true, 7 * MB, std::nullopt, true},
      {false, 12 * MB, 12 * MB, false},    {false, 7 * MB, std::nullopt, false},
  };
  int index = 0;
  for (const auto& c : cases) {
    // The rows have no text column, so their position in the table labels a failure.
    SCOPED_TRACE(testing::Message() << "case " << index++);
    EXPECT_EQ(download::complete(c.success, c.received, c.announced), c.complete);
  }
}

// Only path and sizes are set here. The later fields keep what DownloadStatus's own initialisation
// gives them, which the cases treat as a download still running.
DownloadStatus running(std::uint64_t received, std::optional<std::uint64_t> announced) {
  // The expected title is "Bericht Q1.pdf", so the row shows only the file name of this path, not
  // its folders.
  return DownloadStatus{"/home/person/Downloads/Bericht Q1.pdf", received, announced};
}

DownloadStatus ended(bool success, DownloadFailure failure, std::uint64_t received,
                     std::optional<std::uint64_t> announced) {
  auto status = running(received, announced);
  // Setting ended is what moves download::row from the progress row with its cancel button to one
  // of the end rows.
  status.ended = true;
  status.success = success;
  status.failure = failure;
  return status;
}

struct RowCase {
  std::string what;
  DownloadStatus status;
  // Left empty where no row is expected, as for a cancelled download.
  std::optional<DownloadRow> row;
};

// Only finished rows expect a leaves_after, FINISHED_ROW_STAYS. The failure rows keep the default
// nullopt and do not leave by themselves.
DownloadRow row(std::string title, std::string detail, bool failed,
                std::vector<DownloadRow::Button> buttons,
                std::optional<std::chrono::milliseconds> leaves_after = std::nullopt) {
  return DownloadRow{std::move(title), std::move(detail), failed, std::move(buttons), leaves_after};
}

TEST(DownloadRowTest, EachStateOfADownloadGetsItsRow) {
  const std::string name = "Bericht Q1.pdf";
  const std::string failed = "Download fehlgeschlagen: Bericht Q1.pdf";
  const std::vector<DownloadRow::Button> cancel = {{"Abbrechen", Action::cancel}};
  const std::vector<DownloadRow::Button> show = {{"Im Ordner zeigen", Action::show_in_folder}};
  const std::vector<DownloadRow::Button> close = {{"Schließen", Action::close}};
  // The "cut off" case reports success, yet received 1 MB of 12 MB fails complete(), so it gets
  // the failure title, the sizes in its detail and only a close button. The file failure's text
  // names no size.
  const std::vector<RowCase> cases = {
      {"running", running(3'400'000, 12 * MB), row(name, "3,4 MB von 12,0 MB", false, cancel)},
      {"running, no size", running(3'400'000, std::nullopt), row(name, "3,4 MB", false, cancel)},
      {"complete", ended(true, {}, 12 * MB, 12 * MB),
       row(name, "Fertig", false, show, download::FINISHED_ROW_STAYS)},
      {"complete, no size", ended(true, {}, 5 * MB, std::nullopt),
       row(name, "Fertig", false, show, download::FINISHED_ROW_STAYS)},
      {"reported finished, but cut off", ended(true, {}, 1 * MB, 12 * MB),
       row(failed,
           "Die Verbindung brach nach 1,0 MB von 12,0 MB ab. Lade die Datei noch einmal herunter.",
           true, close)},
      {"network failure", ended(false, DownloadFailure::network, 2'500'000, std::nullopt),
       row(failed, "Die Verbindung brach nach 2,5 MB ab. Lade die Datei noch einmal herunter.",
           true, close)},
      {"file failure", ended(false, DownloadFailure::file, 0, 12 * MB),
       row(failed, "Die Datei ließ sich nicht im Download-Ordner speichern.", true, close)},
      {"cancelled", ended(false, DownloadFailure::cancelled, 3 * MB, 12 * MB), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto shown = download::row(c.status);
    // ASSERT ends the whole test on a mismatch, before either optional is dereferenced below.
    ASSERT_EQ(shown.has_value(), c.row.has_value());
    if (!shown) continue;
    EXPECT_EQ(shown->title, c.row->title);
    EXPECT_EQ(shown->detail, c.row->detail);
    EXPECT_EQ(shown->failed, c.row->failed);
    // Checking the sizes first keeps the index loop inside both vectors. Buttons are then compared
    // in order.
    ASSERT_EQ(shown->buttons.size(), c.row->buttons.size());
    for (std::size_t i = 0; i < shown->buttons.size(); ++i) {
      EXPECT_EQ(shown->buttons[i].label, c.row->buttons[i].label);
      EXPECT_EQ(shown->buttons[i].action, c.row->buttons[i].action);
    }
    EXPECT_EQ(shown->leaves_after, c.row->leaves_after);
  }
}

// A name that is not UTF-8 is shown with U+FFFD for each bad sequence.
TEST(DownloadRowTest, NameThatIsNotUtf8IsShownRepaired) {
  // The byte 0xE9 starts a three-byte UTF-8 sequence that '.' does not continue, so it counts as
  // one bad sequence.
  DownloadStatus status{"/downloads/caf\xE9.txt", 0, std::nullopt};
  // A running status is expected always to get a row, so the optional is dereferenced without a
  // check.
  EXPECT_EQ(download::row(status)->title, "caf\uFFFD.txt");
}

}  // namespace

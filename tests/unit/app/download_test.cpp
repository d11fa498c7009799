// The download policy against a temporary Downloads folder and the fake
// shell: the chosen names, the list of downloads in flight, and what is
// opened when a download finishes.
#include "app/download.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "fake_shell.h"

namespace {

namespace fs = std::filesystem;
using Paths = std::vector<std::string>;

// A fresh folder below the system's temporary directory, removed again.
struct TemporaryFolder {
  TemporaryFolder() {
    std::string pattern = (fs::temp_directory_path() / "tolva-download-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
    path = pattern;
  }
  ~TemporaryFolder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  fs::path path;
};

url::Url address(const std::string& text) {
  auto parsed = url::parse(text);
  if (!parsed) throw std::invalid_argument("not an address: " + text);
  return *parsed;
}

// A name ending in "/" is made a directory, any other an empty file.
void create(const fs::path& folder, const std::string& name) {
  if (name.ends_with('/'))
    fs::create_directory(folder / name);
  else
    std::ofstream(folder / name).put('x');
}

void poison(download::Targets& targets) {
  try {
    auto list = targets.lock();
    throw std::runtime_error("holder failed");
  } catch (const std::runtime_error&) {
  }
}

struct DownloadTest : ::testing::Test {
  DownloadTest() { app.download_directory = folder.path; }

  // The destination the request was given, or nothing when it was refused.
  // Unless told otherwise, a person's click asked for the download.
  std::optional<fs::path> request(const std::string& from, const fs::path& proposed = {},
                                  shell::Initiator initiator = shell::Initiator::person) {
    shell::DownloadEvent event = shell::DownloadRequested{address(from), proposed, initiator};
    if (!download::download(app, event, targets, openings, now)) return std::nullopt;
    return std::get<shell::DownloadRequested>(event).destination;
  }

  // Reports the download as finished; the path the webview reports is not
  // the one the policy opens.
  bool finish(const std::string& from, bool success) {
    shell::DownloadEvent event = shell::DownloadFinished{address(from), "/elsewhere/x", success};
    return download::download(app, event, targets, openings, now);
  }

  Paths in_flight() {
    Paths destinations;
    auto list = targets.lock();
    for (const auto& record : *list) destinations.push_back(record.destination.string());
    return destinations;
  }

  std::string in_folder(const std::string& name) { return (folder.path / name).string(); }

  TemporaryFolder folder;
  fake::FakeApp app;
  download::Targets targets;
  app::Throttle openings{download::UNPROMPTED_OPENING_PERIOD};
  app::Throttle::Clock::time_point now = app::Throttle::Clock::time_point{} + std::chrono::hours(1);
};

// A request and the name it must be given.
struct NameCase {
  Paths present;  // in the Downloads folder before the request
  std::string proposed;
  std::string from;
  std::string expected;
};

// Each case in a Downloads folder of its own below the fixture's folder,
// named `folder_name`.
void expect_names(fake::FakeApp& app, const fs::path& root, const std::vector<NameCase>& cases,
                  const std::string& folder_name = "Downloads") {
  int index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << index << ": " << c.proposed << " " << c.from);
    const fs::path downloads = root / std::to_string(index++) / folder_name;
    fs::create_directories(downloads);
    for (const auto& name : c.present) create(downloads, name);
    app.download_directory = downloads;
    download::Targets fresh;
    app::Throttle openings{download::UNPROMPTED_OPENING_PERIOD};

    // A proposed name is proposed in the Downloads folder, as the webview does.
    shell::DownloadEvent event = shell::DownloadRequested{
        address(c.from), shell::proposed_destination(downloads, c.proposed)};
    ASSERT_TRUE(download::download(app, event, fresh, openings, app::Throttle::Clock::now()));

    const auto destination = std::get<shell::DownloadRequested>(event).destination;
    EXPECT_EQ(destination, downloads / c.expected);
    auto list = fresh.lock();
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ(list->front().url.href(), address(c.from).href());
    EXPECT_EQ(list->front().destination, destination);
  }
}

const std::string files = "https://tolva.example/files/";

TEST_F(DownloadTest, ChoosesAFreeNameInTheDownloadsFolder) {
  const std::vector<NameCase> cases = {
      {{}, "/proposed/fresh.txt", files + "other.bin", "fresh.txt"},
      {{"report.pdf", "report (2).pdf"}, "/proposed/report.pdf", files, "report (3).pdf"},
      {{"report.pdf", "report (2).pdf", "report (3).pdf"}, "report.pdf", files, "report (4).pdf"},
      {{"report.pdf", "report (3).pdf"}, "report.pdf", files, "report (2).pdf"},
      {{"report.pdf/"}, "report.pdf", files, "report (2).pdf"},
      {{"archive.tar.gz"}, "archive.tar.gz", files, "archive.tar (2).gz"},
      {{".env"}, ".env", files, ".env (2)"},
      {{"..env"}, "..env", files, ". (2).env"},
      {{"notes."}, "notes.", files, "notes (2)."},
      {{"README"}, "README", files, "README (2)"},
      // The proposed path's last component, if it is a name.
      {{}, "/proposed/b.pdf/", files, "b.pdf"},
      {{}, "/proposed/b.pdf/.", files, "b.pdf"},
      {{}, "", files + "Bericht%20Q1.pdf", "Bericht%20Q1.pdf"},
      {{}, "/", files + "Bericht%20Q1.pdf?x=1#top", "Bericht%20Q1.pdf"},
      {{}, "/proposed/..", files + "a.zip", "a.zip"},
      // Nothing to go by.
      {{}, "", files, "Tolva-Download"},
      {{}, "", "https://tolva.example", "Tolva-Download"},
      {{}, "", "data:text/plain,hello", "Tolva-Download"},
      {{"Tolva-Download"}, "", "https://tolva.example/", "Tolva-Download (2)"},
      // Names that are not UTF-8 are made text, one U+FFFD per bad sequence.
      {{}, "caf\xE9.txt", files, "caf\uFFFD.txt"},
      {{}, "\xE2\x82.txt", files, "\uFFFD.txt"},
      {{}, "\xC0\xAF\xED\xA0\x80.txt", files, "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD.txt"},
      {{}, "Grüße 😀.txt", files, "Grüße 😀.txt"},
  };
  expect_names(app, folder.path, cases);
}

std::string times(std::size_t count, const std::string& text) {
  std::string repeated;
  for (std::size_t i = 0; i < count; ++i) repeated += text;
  return repeated;
}

// A name the file system refuses (more than 255 bytes) would make the
// download fail unseen: the stem is cut, at a character's boundary, so that
// the name with its " (n)" and extension fits.
TEST_F(DownloadTest, LongNamesAreShortenedToFitTheFileSystem) {
  const std::string a251 = times(251, "a");
  const std::vector<NameCase> cases = {
      // ASCII, with an extension: 255, 256 and 300 bytes.
      {{}, a251 + ".pdf", files, a251 + ".pdf"},
      {{}, a251 + "a.pdf", files, a251 + ".pdf"},
      {{}, a251 + times(45, "a") + ".pdf", files, a251 + ".pdf"},
      {{a251 + ".pdf"}, a251 + "a.pdf", files, times(247, "a") + " (2).pdf"},
      // ASCII, without an extension.
      {{}, times(255, "a"), files, times(255, "a")},
      {{}, times(256, "a"), files, times(255, "a")},
      {{}, times(300, "a"), files, times(255, "a")},
      {{times(255, "a")}, times(300, "a"), files, times(251, "a") + " (2)"},
      // Two-byte characters: 127 of them and ".pdf" are 258 bytes; 125 fit.
      {{}, times(127, "ä") + ".pdf", files, times(125, "ä") + ".pdf"},
      // Three-byte characters without an extension: 85 are 255 bytes.
      {{}, times(85, "€"), files, times(85, "€")},
      {{}, times(86, "€"), files, times(85, "€")},
      {{}, times(100, "€"), files, times(85, "€")},
      {{times(85, "€")}, times(100, "€"), files, times(83, "€") + " (2)"},
      // Four-byte characters with an extension: 300 bytes and 252 kept.
      {{}, times(74, "😀") + ".txt", files, times(62, "😀") + ".txt"},
      {{times(62, "😀") + ".txt"}, times(74, "😀") + ".txt", files,
       times(61, "😀") + " (2).txt"},
      // The address's last segment is cut the same way.
      {{}, "", files + times(296, "b") + ".zip", times(251, "b") + ".zip"},
      // An "extension" that leaves no room for a stem is cut with it.
      {{}, "a." + times(300, "b"), files, "a." + times(253, "b")},
      {{"a." + times(253, "b")}, "a." + times(300, "b"), files, "a." + times(249, "b") + " (2)"},
  };
  expect_names(app, folder.path / "file-system", cases);

  // The limit is the shell's: a webview that appends to the name while it
  // writes the file leaves less room.
  app.name_limit = 244;
  expect_names(app, folder.path / "webview",
               {{{}, a251 + ".pdf", files, times(240, "a") + ".pdf"},
                {{times(240, "a") + ".pdf"}, a251 + ".pdf", files, times(236, "a") + " (2).pdf"},
                {{}, times(100, "€"), files, times(81, "€")}});
}

// A suggestion that names no file ("", ".", "..") would otherwise give the
// Downloads folder's own name; the address's last segment is taken instead,
// or "Tolva-Download".
TEST_F(DownloadTest, SuggestionThatNamesNoFileGoesByTheAddress) {
  std::vector<NameCase> cases;
  for (const std::string suggested : {"", ".", ".."}) {
    cases.push_back({{}, suggested, files + "Bericht%20Q1.pdf", "Bericht%20Q1.pdf"});
    cases.push_back({{}, suggested, files, "Tolva-Download"});
    cases.push_back({{}, suggested, "data:text/plain,hello", "Tolva-Download"});
    cases.push_back({{"Tolva-Download"}, suggested, "https://tolva.example", "Tolva-Download (2)"});
  }
  expect_names(app, folder.path, cases, "Herunterladen");
}

TEST_F(DownloadTest, DownloadsInFlightKeepTheirNames) {
  EXPECT_EQ(request("https://tolva.example/a/report.pdf"), in_folder("report.pdf"));
  EXPECT_EQ(request("https://tolva.example/b/report.pdf"), in_folder("report (2).pdf"));
  EXPECT_EQ(request("https://tolva.example/a/report.pdf"), in_folder("report (3).pdf"));

  // A failed download releases its name; the others still hold theirs.
  EXPECT_TRUE(finish("https://tolva.example/b/report.pdf", false));
  EXPECT_EQ(request("https://tolva.example/c/report.pdf"), in_folder("report (2).pdf"));
  EXPECT_EQ(in_flight(), (Paths{in_folder("report.pdf"), in_folder("report (3).pdf"),
                                in_folder("report (2).pdf")}));
  EXPECT_TRUE(app.opened_paths.empty());
}

TEST_F(DownloadTest, FinishedOpensTheDestinationOfTheOldestMatchingRecord) {
  const std::string report = "https://tolva.example/files/report.pdf";
  request(report);
  request("https://tolva.example/files/other.zip");
  request(report);

  EXPECT_TRUE(finish(report, true));
  EXPECT_TRUE(finish(report, true));
  EXPECT_TRUE(finish(report, true));  // no record left: nothing more is opened
  EXPECT_EQ(app.opened_paths, (Paths{in_folder("report.pdf"), in_folder("report (2).pdf")}));
  EXPECT_EQ(in_flight(), Paths{in_folder("other.zip")});
}

TEST_F(DownloadTest, FailedDownloadIsForgottenWithoutOpening) {
  const std::string report = "https://tolva.example/files/report.pdf";
  request(report);
  request(report);

  EXPECT_TRUE(finish(report, false));
  EXPECT_TRUE(app.opened_paths.empty());
  EXPECT_TRUE(finish(report, true));
  EXPECT_EQ(app.opened_paths, Paths{in_folder("report (2).pdf")});
  EXPECT_TRUE(finish(report, true));
  EXPECT_EQ(app.opened_paths.size(), 1u);
}

TEST_F(DownloadTest, FinishedMatchesTheSerialisedAddressExactly) {
  request("HTTPS://Tolva.Example:443/files/a.pdf");
  EXPECT_TRUE(finish("https://tolva.example/files/a.pdf#part", true));
  EXPECT_TRUE(finish("https://tolva.example/files/A.pdf", true));
  EXPECT_TRUE(app.opened_paths.empty());

  EXPECT_TRUE(finish("https://tolva.example/files/a.pdf", true));
  EXPECT_EQ(app.opened_paths, Paths{in_folder("a.pdf")});
}

TEST_F(DownloadTest, ExecutableContentStaysUnopened) {
  const auto script = request("https://tolva.example/files/setup.sh");
  ASSERT_TRUE(script);
  create(folder.path, "setup.sh");
  app.executable_files.insert(script->string());
  request("https://tolva.example/files/photo.jpg");

  EXPECT_TRUE(finish("https://tolva.example/files/setup.sh", true));
  EXPECT_TRUE(finish("https://tolva.example/files/photo.jpg", true));
  EXPECT_EQ(app.opened_paths, Paths{in_folder("photo.jpg")});
  EXPECT_TRUE(fs::exists(*script));
}

// A page may start downloads by itself, from a timer or a hidden frame; of
// those, one is opened every ten seconds and the others are only saved. A
// download the person asked for is always opened and leaves the pages' share
// alone, and so is a file that is not opened at all.
TEST_F(DownloadTest, DownloadsAPageStartsByItselfAreOpenedOneEveryTenSeconds) {
  const auto page = shell::Initiator::page;
  const auto person = shell::Initiator::person;
  const struct {
    const char* name;
    shell::Initiator initiator;
    int finished_at_s;
    bool opened;
  } downloads[] = {
      {"setup.sh", page, 0, false},  // never opened: spends nothing
      {"a.pdf", page, 1, true},
      {"b.pdf", page, 2, false},
      {"c.pdf", person, 3, true},
      {"d.pdf", page, 10, false},
      {"e.pdf", page, 11, true},
      {"f.pdf", person, 12, true},
      {"g.pdf", page, 12, false},
  };
  app.executable_files.insert(in_folder("setup.sh"));
  for (const auto& each : downloads)
    request(files + each.name, {}, each.initiator);
  const auto start = now;
  for (const auto& each : downloads) {
    SCOPED_TRACE(each.name);
    app.opened_paths.clear();
    now = start + std::chrono::seconds(each.finished_at_s);
    EXPECT_TRUE(finish(files + each.name, true));
    EXPECT_EQ(app.opened_paths, each.opened ? Paths{in_folder(each.name)} : Paths{});
  }
  EXPECT_TRUE(in_flight().empty());
}

TEST_F(DownloadTest, OpenerErrorIsDropped) {
  app.fail_open = true;
  request("https://tolva.example/files/a.pdf");
  EXPECT_TRUE(finish("https://tolva.example/files/a.pdf", true));
  EXPECT_EQ(app.opened_paths, Paths{in_folder("a.pdf")});
  EXPECT_TRUE(in_flight().empty());
}

TEST_F(DownloadTest, MissingDownloadsFolderIsMadeForTheDownload) {
  app.download_directory = folder.path / "home" / "Downloads";
  EXPECT_EQ(request("https://tolva.example/files/a.pdf"),
            folder.path / "home" / "Downloads" / "a.pdf");
  EXPECT_TRUE(fs::is_directory(folder.path / "home" / "Downloads"));
}

TEST_F(DownloadTest, NoDownloadsFolderRefusesTheDownload) {
  app.download_directory.reset();
  shell::DownloadEvent event =
      shell::DownloadRequested{address("https://tolva.example/a.pdf"), "/proposed/a.pdf"};
  EXPECT_FALSE(download::download(app, event, targets, openings, now));
  EXPECT_EQ(std::get<shell::DownloadRequested>(event).destination, "/proposed/a.pdf");
  EXPECT_TRUE(in_flight().empty());

  EXPECT_TRUE(finish("https://tolva.example/a.pdf", true));
  EXPECT_TRUE(app.opened_paths.empty());
}

TEST_F(DownloadTest, PoisonedListAllowsDownloadsButRecordsAndOpensNothing) {
  request("https://tolva.example/files/a.pdf");
  poison(targets);

  EXPECT_EQ(request("https://tolva.example/files/b.pdf"), in_folder("b.pdf"));
  EXPECT_TRUE(finish("https://tolva.example/files/a.pdf", true));
  EXPECT_TRUE(app.opened_paths.empty());
  EXPECT_EQ(in_flight(), Paths{in_folder("a.pdf")});
}

constexpr std::uint64_t MB = 1'000'000;

// How a download ended, and what it leaves: a download that did not receive
// all its file, whatever the webview says, is not opened and leaves nothing
// under its name. A file error may mean the name was taken by another file
// before the webview created its own, so that file stays.
TEST_F(DownloadTest, DownloadThatDidNotReceiveEverythingLeavesNoFileAndIsNotOpened) {
  using shell::DownloadFailure;
  struct EndCase {
    bool success;
    DownloadFailure failure;
    std::uint64_t received;
    std::optional<std::uint64_t> announced;
    bool opened_and_kept;
  };
  const std::vector<EndCase> cases = {
      {true, DownloadFailure::network, 12 * MB, 12 * MB, true},
      {true, DownloadFailure::network, 13 * MB, 12 * MB, true},
      {true, DownloadFailure::network, 5 * MB, std::nullopt, true},
      {true, DownloadFailure::network, 0, 0, true},
      // Reported as finished, although the server stopped early.
      {true, DownloadFailure::network, 1 * MB, 12 * MB, false},
      {true, DownloadFailure::network, 12 * MB - 1, 12 * MB, false},
      {false, DownloadFailure::network, 1 * MB, 12 * MB, false},
      {false, DownloadFailure::network, 1 * MB, std::nullopt, false},
      {false, DownloadFailure::cancelled, 3 * MB, 12 * MB, false},
  };
  int index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << index);
    const std::string from = "https://tolva.example/files/" + std::to_string(index++) + ".zip";
    const auto destination = request(from);
    ASSERT_TRUE(destination);
    std::ofstream(*destination) << "part of the file";
    app.opened_paths.clear();

    shell::DownloadEvent event = shell::DownloadFinished{address(from), *destination, c.success,
                                                         c.failure,     c.received,   c.announced};
    EXPECT_TRUE(download::download(app, event, targets, openings, now));
    EXPECT_EQ(fs::exists(*destination), c.opened_and_kept);
    EXPECT_EQ(app.opened_paths, c.opened_and_kept ? Paths{destination->string()} : Paths{});
    EXPECT_TRUE(in_flight().empty());
  }

  const auto taken = request("https://tolva.example/files/taken.zip");
  std::ofstream(*taken) << "another program's file";
  shell::DownloadEvent event =
      shell::DownloadFinished{address("https://tolva.example/files/taken.zip"),
                              *taken,
                              false,
                              DownloadFailure::file,
                              0,
                              12 * MB};
  EXPECT_TRUE(download::download(app, event, targets, openings, now));
  EXPECT_TRUE(fs::exists(*taken));
}

// Two downloads of one address: the end of each concerns its own file, so
// cancelling the second neither removes the first's file nor takes its
// record.
TEST_F(DownloadTest, EachEndTakesTheRecordOfItsOwnFile) {
  const std::string report = "https://tolva.example/files/report.pdf";
  const auto first = request(report);
  const auto second = request(report);
  ASSERT_TRUE(first && second);
  std::ofstream(*first) << "";
  std::ofstream(*second) << "";

  shell::DownloadEvent cancelled = shell::DownloadFinished{
      address(report), *second, false, shell::DownloadFailure::cancelled, MB, 2 * MB};
  EXPECT_TRUE(download::download(app, cancelled, targets, openings, now));
  EXPECT_TRUE(fs::exists(*first));
  EXPECT_FALSE(fs::exists(*second));
  EXPECT_EQ(in_flight(), Paths{first->string()});

  shell::DownloadEvent done =
      shell::DownloadFinished{address(report), *first, true, {}, 2 * MB, 2 * MB};
  EXPECT_TRUE(download::download(app, done, targets, openings, now));
  EXPECT_EQ(app.opened_paths, Paths{first->string()});
}

// The hook's entry goes through the process-wide list; the address is this
// test's own, so records other tests might leave there do not match it.
TEST_F(DownloadTest, ProcessWideListConnectsRequestAndFinish) {
  const auto from = address("https://tolva.example/process-wide/list.pdf");
  shell::DownloadEvent requested = shell::DownloadRequested{from, {}};
  ASSERT_TRUE(download::download(app, requested, openings, now));
  EXPECT_EQ(std::get<shell::DownloadRequested>(requested).destination, in_folder("list.pdf"));

  shell::DownloadEvent finished = shell::DownloadFinished{from, std::nullopt, true};
  EXPECT_TRUE(download::download(app, finished, openings, now));
  EXPECT_EQ(app.opened_paths, Paths{in_folder("list.pdf")});
}

}  // namespace

// The download policy against a temporary Downloads folder and the fake
// shell: the chosen names, the list of downloads in flight, and what is
// opened when a download finishes.
#include "app/download.h"

#include <gtest/gtest.h>
#include <stdlib.h>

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
  std::optional<fs::path> request(const std::string& from, const fs::path& proposed = {}) {
    shell::DownloadEvent event = shell::DownloadRequested{address(from), proposed};
    if (!download::download(app, event, targets)) return std::nullopt;
    return std::get<shell::DownloadRequested>(event).destination;
  }

  // Reports the download as finished; the path the webview reports is not
  // the one the policy opens.
  bool finish(const std::string& from, bool success) {
    shell::DownloadEvent event = shell::DownloadFinished{address(from), "/elsewhere/x", success};
    return download::download(app, event, targets);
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
};

TEST_F(DownloadTest, ChoosesAFreeNameInTheDownloadsFolder) {
  struct Case {
    Paths present;  // in the Downloads folder before the request
    std::string proposed;
    std::string from;
    std::string expected;
  };
  const std::string files = "https://tolva.example/files/";
  const Case cases[] = {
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
  int index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << index << ": " << c.proposed << " " << c.from);
    const fs::path downloads = folder.path / std::to_string(index++);
    fs::create_directory(downloads);
    for (const auto& name : c.present) create(downloads, name);
    app.download_directory = downloads;
    download::Targets fresh;

    shell::DownloadEvent event = shell::DownloadRequested{address(c.from), c.proposed};
    ASSERT_TRUE(download::download(app, event, fresh));

    const auto destination = std::get<shell::DownloadRequested>(event).destination;
    EXPECT_EQ(destination, downloads / c.expected);
    auto list = fresh.lock();
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ(list->front().url.href(), address(c.from).href());
    EXPECT_EQ(list->front().destination, destination);
  }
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
  EXPECT_FALSE(download::download(app, event, targets));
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

// The hook's entry goes through the process-wide list; the address is this
// test's own, so records other tests might leave there do not match it.
TEST_F(DownloadTest, ProcessWideListConnectsRequestAndFinish) {
  const auto from = address("https://tolva.example/process-wide/list.pdf");
  shell::DownloadEvent requested = shell::DownloadRequested{from, {}};
  ASSERT_TRUE(download::download(app, requested));
  EXPECT_EQ(std::get<shell::DownloadRequested>(requested).destination, in_folder("list.pdf"));

  shell::DownloadEvent finished = shell::DownloadFinished{from, std::nullopt, true};
  EXPECT_TRUE(download::download(app, finished));
  EXPECT_EQ(app.opened_paths, Paths{in_folder("list.pdf")});
}

}  // namespace

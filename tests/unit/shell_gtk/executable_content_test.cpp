// Which downloaded files count as executable content: programs, scripts,
// packages, launchers, browser add-ons and what a browser opens as a page
// (HTML, SVG, XML, web archives) do; documents, other images, media and
// archives do not.
#include "shell/gtk/desktop/executable_content.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class ExecutableContent : public testing::Test {
 protected:
  void SetUp() override {
    folder_ =
        fs::temp_directory_path() /
        ("executable-content-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path write(const std::string& name, const std::string& content) {
    const fs::path path = folder_ / name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  fs::path folder_;
};

TEST_F(ExecutableContent, ProgramsDesktopEntriesAndScriptsAre) {
  const fs::path program = folder_ / "tool";
  fs::copy_file("/bin/true", program);
  EXPECT_TRUE(shell::gtk::executable_content(program));
  EXPECT_TRUE(shell::gtk::executable_content(
      write("start.desktop", "[Desktop Entry]\nType=Application\nName=X\nExec=/bin/true\n")));
  EXPECT_TRUE(shell::gtk::executable_content(write("run.sh", "echo hello\n")));
  // A shebang makes a script whatever the file is called.
  EXPECT_TRUE(shell::gtk::executable_content(write("notes.txt", "#!/bin/sh\necho hello\n")));
}

struct Kind {
  const char* name;
  std::string content;
  bool stays_unopened;
};

// Files that run, install or launch software stay unopened, whether GIO
// tells them by their content or only their extension does; documents,
// images, media and archives open.
TEST_F(ExecutableContent, WhatRunsInstallsOrLaunchesSoftwareDoesAndTheRestDoesNot) {
  using namespace std::string_literals;
  const std::string zip = "PK\x03\x04\x14\x00\x00\x00"s;
  const std::string elf = "\x7f" "ELF\x02\x01\x01\x00"s;
  const Kind kinds[] = {
      // Packages and their references.
      {"setup.deb", "!<arch>\ndebian-binary   2.0\n", true},
      {"setup", "!<arch>\ndebian-binary   2.0\n", true},
      {"tool.rpm", "\xed\xab\xee\xdb\x03\x00\x00\x00"s, true},
      {"app.flatpak", "flatpak\0"s, true},
      {"app.flatpakref", "[Flatpak Ref]\nName=org.example.App\n", true},
      {"remote.flatpakrepo", "[Flatpak Repo]\nUrl=https://example.org/repo\n", true},
      {"app.snap", "hsqs", true},
      {"App.AppImage", elf, true},
      {"app.appimage", elf, true},
      // Launchers.
      {"start.jnlp", "<?xml version=\"1.0\"?>\n<jnlp spec=\"1.0+\"></jnlp>\n", true},
      {"tool.pyz", zip, true},
      {"link.kdelnk", "[KDE Desktop Entry]\nType=Link\nURL=https://example.org\n", true},
      {"link.desktop", "[Desktop Entry]\nType=Link\nURL=https://example.org\n", true},
      // Windows programs, scripts, shortcuts and registry files, whatever
      // the case of the extension.
      {"setup.exe", "MZ\x90\x00\x03\x00"s, true},
      {"SETUP.EXE", "MZ\x90\x00\x03\x00"s, true},
      {"package.msi", "\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1"s, true},
      {"run.bat", "@echo off\r\n", true},
      {"run.cmd", "@echo off\r\n", true},
      {"run.vbs", "MsgBox \"x\"\r\n", true},
      {"run.ps1", "Write-Host x\r\n", true},
      {"shortcut.lnk", "L\0\0\0\x01\x14\x02\0"s, true},
      {"settings.reg", "Windows Registry Editor Version 5.00\r\n", true},
      // HTML runs its scripts in the browser that opens it, by name or by
      // content.
      {"page.html", "<!doctype html><p>x</p>", true},
      {"page.htm", "<html><script>1</script></html>", true},
      {"page.xhtml", "<html xmlns=\"http://www.w3.org/1999/xhtml\"></html>", true},
      {"page", "<!DOCTYPE html>\n<html><script>1</script></html>\n", true},
      // So do SVG drawings, XML with XHTML in it and web archives, which a
      // browser opens as pages, by name or by content.
      {"drawing.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><script>1</script></svg>", true},
      {"drawing", "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"/>\n", true},
      {"DRAWING.SVG", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>", true},
      {"feed.xml",
       "<?xml version=\"1.0\"?>\n<x:script xmlns:x=\"http://www.w3.org/1999/xhtml\">1</x:script>\n",
       true},
      {"data", "<?xml version=\"1.0\"?>\n<data/>\n", true},
      {"page.mht", "From: <Saved by Blink>\r\nMIME-Version: 1.0\r\n", true},
      {"page.mhtml", "MIME-Version: 1.0\r\nContent-Type: multipart/related;\r\n", true},
      // Browser add-ons install software into the browser.
      {"addon.xpi", zip, true},
      {"addon.crx", "Cr24\x03\0\0\0"s, true},
      // Documents.
      {"notes.txt", "just words\n", false},
      {"table.csv", "a,b\n1,2\n", false},
      {"report.pdf", "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n", false},
      {"letter.odt", zip, false},
      {"letter.docx", zip, false},
      // Documents built on XML open in their own applications.
      {"letter.fodt",
       "<?xml version=\"1.0\"?>\n<office:document "
       "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\"/>\n",
       false},
      {"book.fb2", "<?xml version=\"1.0\"?>\n<FictionBook/>\n", false},
      {"track.gpx", "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\"/>\n", false},
      // Images and media.
      {"photo.png", "\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR"s, false},
      {"photo.jpg", "\xff\xd8\xff\xe0\0\x10JFIF\0"s, false},
      {"song.mp3", "ID3\x03\0\0\0\0\0\0"s, false},
      {"clip.mp4", "\0\0\0\x18" "ftypmp42"s, false},
      // Archives.
      {"bundle.zip", zip, false},
      {"backup.tar.gz", "\x1f\x8b\x08\0\0\0\0\0"s, false},
      {"data.7z", "7z\xbc\xaf\x27\x1c"s, false},
  };
  for (const auto& kind : kinds) {
    EXPECT_EQ(shell::gtk::executable_content(write(kind.name, kind.content)), kind.stays_unopened)
        << kind.name;
  }
  EXPECT_FALSE(shell::gtk::executable_content(folder_ / "missing.bin"));
}

}  // namespace

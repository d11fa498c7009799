// Which downloaded files count as executable content: programs, desktop
// entries and scripts do; documents, text files among them, do not.
#include "shell/gtk/executable_content.h"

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

TEST_F(ExecutableContent, DocumentsAreNot) {
  EXPECT_FALSE(shell::gtk::executable_content(write("notes.txt", "just words\n")));
  EXPECT_FALSE(shell::gtk::executable_content(write("table.csv", "a,b\n1,2\n")));
  EXPECT_FALSE(shell::gtk::executable_content(write("page.html", "<!doctype html><p>x</p>")));
  EXPECT_FALSE(shell::gtk::executable_content(write("report.pdf", "%PDF-1.4\n%âãÏÓ\n")));
  EXPECT_FALSE(shell::gtk::executable_content(folder_ / "missing.bin"));
}

}  // namespace

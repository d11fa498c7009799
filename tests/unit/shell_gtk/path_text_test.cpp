// Path operations of the core module "path", on text only.
#include "shell/gtk/core/path_text.h"

#include <gtest/gtest.h>

namespace {

namespace path = shell::gtk::path_text;

TEST(PathText, Normalize) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "."},
      {"/", "/"},
      {"a//b/./c", "a/b/c"},
      {"/a/b/../c", "/a/c"},
      {"a/b/", "a/b/"},
      {"../../a", "../../a"},
      {"/../a", "/a"},
      {"a/..", "."},
      {"a/../", "./"},
      {"a/../../b", "../b"},
      {"./", "./"},
      {"//a", "/a"},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(path::normalize(input), expected) << input;
}

TEST(PathText, JoinAndResolve) {
  EXPECT_EQ(path::join({"a", "", "b/", "../c"}), "a/c");
  EXPECT_EQ(path::join({"", ""}), ".");
  EXPECT_EQ(path::join({"/a", "/b"}), "/a/b");
  EXPECT_EQ(path::resolve({"a", "b"}, "/cwd"), "/cwd/a/b");
  EXPECT_EQ(path::resolve({"a", "/b", "c/"}, "/cwd"), "/b/c");
  EXPECT_EQ(path::resolve({}, "/cwd/"), "/cwd");
  EXPECT_EQ(path::resolve({"/", ".."}, "/cwd"), "/");
}

TEST(PathText, Components) {
  EXPECT_EQ(path::basename("/a/b.txt"), "b.txt");
  EXPECT_EQ(path::basename("/a/b.txt/"), "b.txt");
  EXPECT_EQ(path::basename("/a/b.txt", ".txt"), "b");
  EXPECT_EQ(path::basename("/a/.txt", ".txt"), ".txt");
  EXPECT_EQ(path::basename("/"), "");
  EXPECT_EQ(path::dirname("/a/b/"), "/a");
  EXPECT_EQ(path::dirname("a//b"), "a");
  EXPECT_EQ(path::dirname("/a"), "/");
  EXPECT_EQ(path::dirname("a"), ".");
  EXPECT_EQ(path::dirname(""), ".");
  EXPECT_EQ(path::extname("archive.tar.gz"), ".gz");
  EXPECT_EQ(path::extname(".env"), "");
  EXPECT_EQ(path::extname("notes."), ".");
  EXPECT_EQ(path::extname("/a.b/c"), "");
  EXPECT_TRUE(path::is_absolute("/x"));
  EXPECT_FALSE(path::is_absolute("x/y"));
  EXPECT_FALSE(path::is_absolute(""));
}

}  // namespace

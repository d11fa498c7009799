// The store against whatever may stand at the path of installations.json: a
// regular file, links to files, to nothing, to a FIFO or a device, a FIFO, a
// directory, a file that cannot be read and one too large to. Whatever it
// is, loading returns, nothing outside the configuration directory changes
// but a link's regular or missing target, and nothing readable is lost.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <string>

#include "installations/json.h"
#include "installations/store.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using installations::Store;
using installations_test::read_bytes;
using installations_test::TempDir;
using installations_test::write_bytes;

const std::string A = "https://a.example";
const std::string B = "https://b.example/app";
const std::string FILE_WITH_A = installations::to_json_pretty({{A}, A, std::nullopt});
constexpr std::size_t kLimit = 16 * 1024 * 1024;

struct Layout {
  fs::path root;
  fs::path config_dir() const { return root / "config" / "app.tolva.desktop"; }
  fs::path file() const { return config_dir() / "installations.json"; }
  fs::path backup() const { return config_dir() / "installations.json.bak"; }
  // Where links point: outside the configuration directory.
  fs::path outside(const std::string& name) const { return root / "elsewhere" / name; }
};

// What stands at a path, told apart as far as a change could show.
struct Entry {
  mode_t mode = 0;
  dev_t device = 0;
  std::string content;  // a regular file's bytes, a link's text

  friend bool operator==(const Entry&, const Entry&) = default;
};

std::optional<Entry> entry_at(const fs::path& path) {
  struct stat info;
  if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
  Entry entry{info.st_mode, S_ISCHR(info.st_mode) ? info.st_rdev : 0, {}};
  if (S_ISREG(info.st_mode)) entry.content = read_bytes(path).value_or("<unreadable>");
  if (S_ISLNK(info.st_mode)) entry.content = fs::read_symlink(path).string();
  return entry;
}

// Everything below the root but the configuration directory.
std::map<fs::path, Entry> outside_snapshot(const Layout& layout) {
  std::map<fs::path, Entry> entries;
  for (auto it = fs::recursive_directory_iterator(layout.root);
       it != fs::recursive_directory_iterator(); ++it) {
    if (it->path() == layout.config_dir()) {
      it.disable_recursion_pending();
      continue;
    }
    entries[it->path()] = *entry_at(it->path());
  }
  return entries;
}

// Lets a reader blocked in the open of a FIFO go on: it sees the end at once.
void release_fifos(const fs::path& root) {
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_fifo()) continue;
    int fd = ::open(entry.path().c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  }
}

// Loads the store; a load that blocks is a failure, released so that the
// test ends.
std::shared_ptr<Store> load_returning(const Layout& layout) {
  auto loading = std::async(std::launch::async, [&] { return Store::load(layout.config_dir()); });
  if (loading.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    ADD_FAILURE() << "loading blocked";
    release_fifos(layout.root);
  }
  return loading.get();
}

enum class Lands {
  in_file,    // the file at the path is replaced by a regular file
  in_target,  // the link stays; its target takes the record
  nowhere,    // the record stays in memory, and stderr says so once
};

struct PathKind {
  const char* name;
  // Makes what stands at the path; answers why it cannot be made here, if so.
  std::function<std::optional<std::string>(const Layout&)> make;
  Installations loaded;
  Lands lands;
  // The bytes found at the path that must be kept beside it as .bak.
  std::optional<std::string> kept;
};

void link_file_to(const Layout& layout, const fs::path& target) {
  fs::create_directories(layout.config_dir());
  fs::create_symlink(target, layout.file());
}

std::optional<std::string> make_fifo(const fs::path& path) {
  fs::create_directories(path.parent_path());
  if (::mkfifo(path.c_str(), 0644) != 0) return "mkfifo fails here";
  return std::nullopt;
}

// A device like /dev/null, in the test's own directory.
std::optional<std::string> make_null_device(const fs::path& path) {
  fs::create_directories(path.parent_path());
  if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
    return "mknod of a character device needs privileges this test does not have";
  return std::nullopt;
}

// A valid file, padded beyond the limit: refused for its size alone.
const std::string TOO_LARGE = FILE_WITH_A + std::string(kLimit + 1 - FILE_WITH_A.size(), ' ');

const PathKind kKinds[] = {
    {"RegularFile",
     [](const Layout& l) {
       write_bytes(l.file(), FILE_WITH_A);
       return std::optional<std::string>();
     },
     {{A}, A, std::nullopt}, Lands::in_file, std::nullopt},
    {"LinkToAFile",
     [](const Layout& l) {
       write_bytes(l.outside("installations.json"), FILE_WITH_A);
       link_file_to(l, l.outside("installations.json"));
       return std::optional<std::string>();
     },
     {{A}, A, std::nullopt}, Lands::in_target, std::nullopt},
    {"DanglingLink",
     [](const Layout& l) {
       fs::create_directories(l.outside(""));
       link_file_to(l, "../../elsewhere/installations.json");  // relative to the link
       return std::optional<std::string>();
     },
     {}, Lands::in_target, std::nullopt},
    {"LinkToAFifo",
     [](const Layout& l) {
       auto skip = make_fifo(l.outside("fifo"));
       if (!skip) link_file_to(l, l.outside("fifo"));
       return skip;
     },
     {}, Lands::nowhere, std::nullopt},
    {"LinkToACharacterDevice",
     [](const Layout& l) {
       auto skip = make_null_device(l.outside("null"));
       if (!skip) link_file_to(l, l.outside("null"));
       return skip;
     },
     {}, Lands::nowhere, std::nullopt},
    {"Fifo", [](const Layout& l) { return make_fifo(l.file()); }, {}, Lands::nowhere,
     std::nullopt},
    {"Directory",
     [](const Layout& l) {
       write_bytes(l.file() / "inside", "kept");
       return std::optional<std::string>();
     },
     {}, Lands::nowhere, std::nullopt},
    {"Unreadable",
     [](const Layout& l) -> std::optional<std::string> {
       if (::geteuid() == 0) return "root reads a file of mode 000";
       write_bytes(l.file(), FILE_WITH_A);
       fs::permissions(l.file(), fs::perms::none);
       return std::nullopt;
     },
     {}, Lands::in_file, FILE_WITH_A},
    {"TooLarge",
     [](const Layout& l) {
       write_bytes(l.file(), TOO_LARGE);
       return std::optional<std::string>();
     },
     {}, Lands::in_file, TOO_LARGE},
    // The link is what is moved aside; its target stays where it is.
    {"LinkToATooLargeFile",
     [](const Layout& l) {
       write_bytes(l.outside("installations.json"), TOO_LARGE);
       link_file_to(l, l.outside("installations.json"));
       return std::optional<std::string>();
     },
     {}, Lands::in_file, TOO_LARGE},
};

void PrintTo(const PathKind& kind, std::ostream* out) { *out << kind.name; }

class StorePathTest : public testing::TestWithParam<PathKind> {
 private:
  TempDir temp_;

 protected:
  Layout layout_{temp_.path()};
};

TEST_P(StorePathTest, LoadsKeepsWhatWasThereAndWritesOnlyARegularFile) {
  const PathKind& kind = GetParam();
  if (auto reason = kind.make(layout_)) GTEST_SKIP() << *reason;
  const auto outside_before = outside_snapshot(layout_);
  const auto at_path_before = entry_at(layout_.file());
  const fs::path target = layout_.outside("installations.json");

  testing::internal::CaptureStderr();
  auto store = load_returning(layout_);
  EXPECT_EQ(store->get(), kind.loaded);
  store->update([](Installations& r) { r.remember(B); });
  store->update([](Installations& r) { r.set_standard(B); });
  const std::string said = testing::internal::GetCapturedStderr();

  Installations expected = kind.loaded;
  expected.remember(B);
  expected.set_standard(B);
  EXPECT_EQ(store->get(), expected);
  const std::string written = installations::to_json_pretty(expected);

  auto outside_after = outside_snapshot(layout_);

  switch (kind.lands) {
    case Lands::in_file:
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(layout_.file())));
      EXPECT_EQ(read_bytes(layout_.file()), written);
      EXPECT_EQ(fs::status(layout_.file()).permissions() & fs::perms::owner_all,
                fs::perms::owner_read | fs::perms::owner_write);
      EXPECT_EQ(said, "");
      break;
    case Lands::in_target:
      EXPECT_EQ(entry_at(layout_.file()), at_path_before);
      EXPECT_EQ(read_bytes(target), written);
      EXPECT_EQ(said, "");
      break;
    case Lands::nowhere:
      EXPECT_EQ(entry_at(layout_.file()), at_path_before);
      EXPECT_EQ(said, layout_.file().string() +
                          " is not a regular file; changes to the installations are kept in "
                          "memory only\n");
      break;
  }
  // Only the target a link writes through may change.
  auto outside_expected = outside_before;
  if (kind.lands == Lands::in_target) {
    outside_expected.erase(target);
    outside_after.erase(target);
  }
  EXPECT_TRUE(outside_after == outside_expected) << "something outside the configuration changed";

  // What stood at the path is still readable, there or beside it.
  if (kind.kept) {
    // A file moved aside unread keeps its mode; the test looks inside anyway.
    if (!fs::is_symlink(layout_.backup()))
      fs::permissions(layout_.backup(), fs::perms::owner_read, fs::perm_options::add);
    EXPECT_EQ(read_bytes(layout_.backup()), *kind.kept);
  } else
    EXPECT_FALSE(fs::exists(fs::symlink_status(layout_.backup())));

  // The next start finds what was written, or starts empty again.
  const Installations next_start = kind.lands == Lands::nowhere ? Installations{} : expected;
  EXPECT_EQ(load_returning(layout_)->get(), next_start);
}

INSTANTIATE_TEST_SUITE_P(Kinds, StorePathTest, testing::ValuesIn(kKinds),
                         [](const testing::TestParamInfo<PathKind>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace

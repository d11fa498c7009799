// The store against a temporary configuration directory: loading, writing
// only on change, atomic replacement, keeping a refused file, and working
// without a directory.
#include "installations/store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "installations/json.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using installations::Store;
using installations_test::read_bytes;
using installations_test::TempDir;
using installations_test::write_bytes;

// A is a bare origin and B has a path. Many expected records below put them in the order remember
// leaves them, newest first.
const std::string A = "https://a.example";
const std::string B = "https://b.example/app";

// Inode and modification time together tell a rewrite from an untouched file.
struct FileIdentity {
  ino_t inode = 0;
  struct timespec modified {};
};

// A save replaces the file by a new one, so a write always shows as a new
// inode, even within the resolution of the modification time.
std::optional<FileIdentity> identity(const fs::path& path) {
  struct stat info;
  // stat follows links, so for a link this identifies the target.
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return FileIdentity{info.st_ino, info.st_mtim};
}

// A missing file on either side never counts as the same. Two absent files therefore compare as
// different.
bool same_file(const std::optional<FileIdentity>& a, const std::optional<FileIdentity>& b) {
  return a && b && a->inode == b->inode && a->modified.tv_sec == b->modified.tv_sec &&
         a->modified.tv_nsec == b->modified.tv_nsec;
}

// Sorted so that the comparison does not depend on directory order. The tests use it to show that
// no temporary or backup file was left behind.
std::vector<std::string> names_in(const fs::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class StoreTest : public testing::Test {
 protected:
  // Not yet there: the first change has to create it, parents included.
  fs::path config_dir() const { return temp_.path() / "config" / "app.tolva.desktop"; }
  fs::path file() const { return config_dir() / "installations.json"; }
  fs::path backup() const { return config_dir() / "installations.json.bak"; }

  // A fresh directory per test, removed with its contents when the fixture is destroyed.
  TempDir temp_;
};

// Loading an absent directory creates nothing. update returns what its change returns: here
// remember answers A, without the trailing slash it was given. The written JSON uses two-space
// indents, keys in the order list, last, standard, and no final newline.
TEST_F(StoreTest, FirstChangeCreatesTheDirectoryAndTheFile) {
  auto store = Store::load(config_dir());
  EXPECT_EQ(store->path(), file());
  EXPECT_EQ(store->get(), Installations{});
  EXPECT_FALSE(fs::exists(temp_.path() / "config"));

  EXPECT_EQ(store->update([](Installations& r) { return r.remember("https://a.example/"); }), A);

  EXPECT_EQ(
      read_bytes(file()),
      "{\n  \"list\": [\n    \"https://a.example\"\n  ],\n  \"last\": \"https://a.example\",\n"
      "  \"standard\": null\n}");
  // Creating the file leaves neither a temporary file nor a backup.
  EXPECT_EQ(names_in(config_dir()), std::vector<std::string>{"installations.json"});
}

TEST_F(StoreTest, ChangeThatAltersNothingWritesNothing) {
  const Installations record{{A, B}, A, std::nullopt};
  write_bytes(file(), installations::to_json_pretty(record));
  const auto before = identity(file());

  // Each change leaves the record as it was. remember of A spelled with capitals, port 443 and a
  // slash matches the existing A, learn of B with a slash matches B, and the other changes set
  // values already present. A rewrite would show in the inode even within one timestamp tick.
  const std::function<void(Installations&)> idle_changes[] = {
      [](Installations& r) { r.remember(A); },  // already first and last
      [](Installations& r) { r.remember("HTTPS://A.EXAMPLE:443/"); },
      [](Installations& r) { r.learn(B + "/"); },
      [](Installations& r) { r.forget("https://c.example"); },
      [](Installations& r) { r.set_standard(std::nullopt); },
      [](Installations& r) { r.last = A; },
      [](Installations&) {},
  };
  auto store = Store::load(config_dir());
  for (const auto& change : idle_changes) store->update(change);

  EXPECT_TRUE(same_file(identity(file()), before));
  EXPECT_EQ(store->get(), record);
}

// remember puts its address first, so after B then A the list is {A, B}. Only set_standard changes
// something afterwards, and that alone replaces the file.
TEST_F(StoreTest, EveryAlteringChangeRewritesTheWholeFile) {
  auto store = Store::load(config_dir());
  store->update([](Installations& r) { r.remember(B); });
  store->update([](Installations& r) { r.remember(A); });
  const auto before = identity(file());
  store->update([](Installations& r) { r.set_standard(B); });

  EXPECT_FALSE(same_file(identity(file()), before));
  const Installations expected{{A, B}, A, B};
  EXPECT_EQ(store->get(), expected);
  EXPECT_EQ(read_bytes(file()), installations::to_json_pretty(expected));
  EXPECT_EQ(names_in(config_dir()), std::vector<std::string>{"installations.json"});
}

// A file that is accepted is taken verbatim. Entries are neither normalized nor removed, and a
// last that is not in the list stays. So no backup is made. Writing keeps only list, last and
// standard, and the unknown "theme" member is dropped.
TEST_F(StoreTest, AcceptedFileIsUsedAsItStandsAndRewrittenWithoutExtraMembers) {
  write_bytes(file(),
              R"({"theme":"dark","list":["HTTPS://A.example/","b.example"],"last":"gone"})");
  auto store = Store::load(config_dir());
  EXPECT_EQ(store->get(),
            (Installations{{"HTTPS://A.example/", "b.example"}, "gone", std::nullopt}));
  EXPECT_FALSE(fs::exists(backup()));

  store->update([](Installations& r) { r.set_standard("b.example"); });
  EXPECT_EQ(read_bytes(file()),
            "{\n  \"list\": [\n    \"HTTPS://A.example/\",\n    \"b.example\"\n  ],\n"
            "  \"last\": \"gone\",\n  \"standard\": \"b.example\"\n}");
}

// The parameter is file content that loading refuses, so the store starts from an empty record.
class RefusedFileTest : public StoreTest, public testing::WithParamInterface<std::string> {};

// The existing backup stands in for an earlier copy. The first altering write replaces it with the
// refused content and then writes the new record.
TEST_P(RefusedFileTest, IsKeptAsBackupBeforeTheFirstWrite) {
  const std::string damaged = GetParam();
  write_bytes(file(), damaged);
  write_bytes(backup(), "an older copy");

  auto store = Store::load(config_dir());
  EXPECT_EQ(store->get(), Installations{});
  // Loading and changes that alter nothing leave both files alone.
  store->update([](Installations& r) { r.forget(A); });
  EXPECT_EQ(read_bytes(file()), damaged);
  EXPECT_EQ(read_bytes(backup()), "an older copy");

  // remember(A) alters the empty record, so this write moves the refused file aside.
  store->update([](Installations& r) { r.remember(A); });
  EXPECT_EQ(read_bytes(backup()), damaged);
  EXPECT_EQ(read_bytes(file()), installations::to_json_pretty({{A}, A, std::nullopt}));

  // Kept once: later writes leave the copy alone.
  const auto copy = identity(backup());
  // remember(B) puts B ahead of A. The backup keeps the same identity, so it was not written
  // again.
  store->update([](Installations& r) { r.remember(B); });
  EXPECT_TRUE(same_file(identity(backup()), copy));
  EXPECT_EQ(read_bytes(file()), installations::to_json_pretty({{B, A}, B, std::nullopt}));
}

// Each value is refused. These are an object without "list", empty content, a cut-off document,
// extra bytes before a valid object, non-text bytes including a NUL, and an object with "list"
// twice.
INSTANTIATE_TEST_SUITE_P(Contents, RefusedFileTest,
                         testing::Values("{}", "", "{\n  \"list\": [\n    \"https://a.exa",
                                         "\xEF\xBB\xBF{\"list\":[]}", std::string("\0\x01\xff", 3),
                                         R"({"list":["https://a.example"],"list":[]})"));

// A non-empty directory at the backup path makes the copy impossible. Until the copy can be made,
// the refused file is not overwritten.
TEST_F(StoreTest, RefusedFileStaysWhileItsCopyCannotBeMade) {
  write_bytes(file(), "{}");
  fs::create_directories(backup() / "in-the-way");
  auto store = Store::load(config_dir());

  store->update([](Installations& r) { r.remember(A); });
  EXPECT_EQ(read_bytes(file()), "{}");

  // Once the way is clear, the next write makes the copy. The file then holds B and A, which shows
  // that A stayed in memory through the skipped write.
  fs::remove_all(backup());
  store->update([](Installations& r) { r.remember(B); });
  EXPECT_EQ(read_bytes(backup()), "{}");
  EXPECT_EQ(read_bytes(file()), installations::to_json_pretty({{B, A}, B, std::nullopt}));
}

// The change is applied in memory even though the file cannot be replaced. The directory at the
// path is left as it is, and no backup is made of something that was never read.
TEST_F(StoreTest, FileThatCannotBeReadCountsAsEmptyAndIsTriedAgain) {
  // A directory where the file belongs can be neither read nor replaced.
  fs::create_directories(file() / "in-the-way");
  auto store = Store::load(config_dir());
  EXPECT_EQ(store->get(), Installations{});

  store->update([](Installations& r) { r.remember(A); });
  EXPECT_EQ(store->get(), (Installations{{A}, A, std::nullopt}));
  EXPECT_TRUE(fs::is_directory(file()));
  EXPECT_FALSE(fs::exists(backup()));
  // The failed write leaves no temporary file behind.
  EXPECT_EQ(names_in(config_dir()), std::vector<std::string>{"installations.json"});

  // With the obstacle gone, the next change writes the whole in-memory record, including the
  // earlier A.
  fs::remove_all(file());
  store->update([](Installations& r) { r.remember(B); });
  EXPECT_EQ(read_bytes(file()), installations::to_json_pretty({{B, A}, B, std::nullopt}));
}

// The write goes to the link's target, and the link itself stays a link.
TEST_F(StoreTest, SymbolicLinkIsWrittenThrough) {
  const fs::path elsewhere = temp_.path() / "dotfiles" / "installations.json";
  write_bytes(elsewhere, R"({"list":[]})");
  fs::create_directories(config_dir());
  fs::create_symlink(elsewhere, file());

  Store::load(config_dir())->update([](Installations& r) { r.remember(A); });

  EXPECT_TRUE(fs::is_symlink(file()));
  EXPECT_EQ(read_bytes(elsewhere), installations::to_json_pretty({{A}, A, std::nullopt}));
}

// A file that already gives its owner read and write keeps exactly that mode.
TEST_F(StoreTest, ModeOfAnExistingFileIsKept) {
  write_bytes(file(), R"({"list":[]})");
  fs::permissions(file(), fs::perms::owner_read | fs::perms::owner_write);

  Store::load(config_dir())->update([](Installations& r) { r.remember(A); });

  EXPECT_EQ(fs::status(file()).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(read_bytes(file()), installations::to_json_pretty({{A}, A, std::nullopt}));
}

// Owner write is added where it is missing, and owner read is kept where present. Group, other and
// execute bits pass through unchanged, so owner read plus owner execute becomes owner_all.
TEST_F(StoreTest, OwnerMayAlwaysReadAndWriteTheFileWritten) {
  using fs::perms;
  struct Case {
    perms before;
    perms after;
  };
  const Case cases[] = {
      {perms::owner_read | perms::group_read | perms::others_read,
       perms::owner_read | perms::owner_write | perms::group_read | perms::others_read},
      {perms::owner_read, perms::owner_read | perms::owner_write},
      {perms::owner_read | perms::owner_exec | perms::group_exec,
       perms::owner_all | perms::group_exec},
  };
  for (const auto& c : cases) {
    // Octal, so a failure shows the starting mode as it would appear in chmod.
    SCOPED_TRACE(testing::Message() << std::oct << static_cast<int>(c.before));
    write_bytes(file(), R"({"list":[]})");
    fs::permissions(file(), c.before);
    Store::load(config_dir())->update([](Installations& r) { r.remember(A); });
    EXPECT_EQ(fs::status(file()).permissions(), c.after);
    EXPECT_EQ(read_bytes(file()), installations::to_json_pretty({{A}, A, std::nullopt}));
    // Removed so that each case starts from a file carrying only its own mode.
    fs::remove(file());
  }
}

TEST_F(StoreTest, NewFileIsReadableAndWritableByItsOwnerUnderAnyUmask) {
  // umask 0277 would strip owner write and every group and other bit from a new file. The umask is
  // process-wide and is restored right after the load.
  const mode_t before = ::umask(0277);
  Store::load(config_dir())->update([](Installations& r) { r.remember(A); });
  ::umask(before);
  EXPECT_EQ(fs::status(file()).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

// What a write that a crash cut short leaves beside the file it replaces.
// Whatever process id its name holds, that process is not writing it: after
// a restart of the machine the id may belong to any program, and a second
// launch of the app hands over before it loads the store.
TEST_F(StoreTest, StaleTemporaryFilesAreRemovedAtLoad) {
  const std::string own = std::to_string(::getpid());
  // No process has this number: process numbers stay below 2^22.
  const std::string gone = "99999999";
  // The parent process is alive. Its temporary file is still removed, because a load never runs
  // beside a write by another process.
  const std::string running = std::to_string(::getppid());
  const fs::path elsewhere = temp_.path() / "dotfiles";
  // By these rows, only names made of the file's name, a number, another number and ".tmp" are
  // removed, and only if they are plain files. Beside a link's target, the name counted is the
  // target's, so kept.json's temporary file goes and one named installations.json stays.
  const struct {
    fs::path path;
    bool removed;
  } cases[] = {
      {config_dir() / ("installations.json." + gone + ".0.tmp"), true},
      {config_dir() / ("installations.json." + own + ".12.tmp"), true},
      {config_dir() / "installations.json.1.0.tmp", true},
      {config_dir() / ("installations.json." + running + ".3.tmp"), true},
      // Not a name of ours, or not a plain file.
      {config_dir() / "installations.json.bak", false},
      {config_dir() / ("installations.json." + gone + ".tmp"), false},
      {config_dir() / ("installations.json.x" + gone + ".0.tmp"), false},
      {config_dir() / ("installations.json." + gone + ".0.tmp.old"), false},
      {config_dir() / ("other.json." + gone + ".0.tmp"), false},
      {config_dir() / ("installations.json." + gone + ".1.tmp/"), false},
      // Beside the target of a link, where its writes go.
      {elsewhere / ("kept.json." + gone + ".0.tmp"), true},
      {elsewhere / ("installations.json." + gone + ".0.tmp"), false},
  };
  for (const auto& c : cases) {
    // A path ending in a separator has an empty file name. That row is therefore made as a
    // directory of a matching name.
    if (c.path.filename().empty())
      fs::create_directories(c.path);
    else
      write_bytes(c.path, "{\"list\":[");
  }
  // The link makes the store read kept.json and look for stale files in its directory too.
  write_bytes(elsewhere / "kept.json", R"({"list":["x"]})");
  fs::create_symlink(elsewhere / "kept.json", file());

  auto store = Store::load(config_dir());

  // The stale files hold a cut-off list, so the record proves the load read kept.json and ignored
  // them.
  EXPECT_EQ(store->get(), (Installations{{"x"}, std::nullopt, std::nullopt}));
  // Each path must exist exactly when it was not meant to be removed.
  for (const auto& c : cases)
    EXPECT_NE(fs::exists(c.path), c.removed) << c.path;
}

// Without a directory, path() is empty and changes live only in memory. update still returns the
// change's result.
TEST(StoreWithoutDirectory, WorksInMemory) {
  auto store = Store::load(std::nullopt);
  EXPECT_FALSE(store->path());
  EXPECT_EQ(store->update([](Installations& r) { return r.remember(A); }), A);
  store->update([](Installations& r) { r.set_standard(A); });
  EXPECT_EQ(store->get(), (Installations{{A}, A, A}));
}

}  // namespace

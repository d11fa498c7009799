// The trusted certificates: which files are read, what a damaged one turns
// into, and that every change reaches the file at once and atomically.
#include "certificates/trusted.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using certificates::Store;
using certificates::Trusted;
using installations_test::read_bytes;
using installations_test::TempDir;
using installations_test::write_bytes;

constexpr const char* PEM_A = "-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n";
constexpr const char* PEM_B = "-----BEGIN CERTIFICATE-----\nBBBB\n-----END CERTIFICATE-----\n";

TEST(TrustedJson, ReadsOneFlatObjectOfStringsOnly) {
  struct Case {
    const char* bytes;
    std::optional<Trusted> read;
  };
  const Case cases[] = {
      {R"({})", Trusted{}},
      {" {\"a.example\": \"pem a\", \"127.0.0.2\": \"pem b\"}\n",
       Trusted{{"a.example", "pem a"}, {"127.0.0.2", "pem b"}}},
      {"", std::nullopt},
      {"{", std::nullopt},
      {"[]", std::nullopt},
      {R"("a")", std::nullopt},
      {R"({"a.example": 1})", std::nullopt},
      {R"({"a.example": null})", std::nullopt},
      {R"({"a.example": {"pem": "x"}})", std::nullopt},
      {R"({"a.example": ["x"]})", std::nullopt},
      // A host named twice is no choice the reader may make.
      {R"({"a.example": "x", "a.example": "y"})", std::nullopt},
      {R"({"a.example": "x"} {})", std::nullopt},
      {"\xEF\xBB\xBF{}", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(certificates::read_json(c.bytes), c.read) << c.bytes;
}

TEST(TrustedJson, WritesWhatItReads) {
  const Trusted trusted{{"b.example", PEM_B}, {"a.example", PEM_A}};
  EXPECT_EQ(certificates::read_json(certificates::to_json(trusted)), trusted);
  EXPECT_EQ(certificates::to_json({}), "{}\n");
}

struct StoreTest : ::testing::Test {
  TempDir temp;
  fs::path file() const { return temp.path() / "trusted-certificates.json"; }
  fs::path backup() const { return temp.path() / "trusted-certificates.json.bak"; }
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(temp.path()))
      found.push_back(entry.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
  }
};

// A damaged file never stops the start: it counts as empty, and its bytes
// are kept beside it before the first change writes the file anew.
TEST_F(StoreTest, ADamagedFileCountsAsEmptyAndIsKeptAtTheFirstChange) {
  const std::string damaged = R"({"a.example": "pem a", )";
  write_bytes(file(), damaged);
  write_bytes(temp.path() / "trusted-certificates.json.4242.0.tmp", "left by a crash");
  auto store = Store::load(temp.path());
  EXPECT_EQ(store->get(), Trusted{});
  EXPECT_EQ(names(), std::vector<std::string>{"trusted-certificates.json"});
  EXPECT_EQ(read_bytes(file()), damaged);

  store->trust("b.example", PEM_B);
  EXPECT_EQ(read_bytes(backup()), damaged);
  EXPECT_EQ(certificates::read_json(*read_bytes(file())), (Trusted{{"b.example", PEM_B}}));
  EXPECT_EQ(names(),
            (std::vector<std::string>{"trusted-certificates.json", "trusted-certificates.json.bak"}));
}

// One certificate per host: a later one takes the place of the earlier one,
// and forgetting a host leaves the others.
TEST_F(StoreTest, TrustReplacesAndForgetRemovesPerHost) {
  auto store = Store::load(temp.path());
  EXPECT_FALSE(fs::exists(file()));
  struct Step {
    const char* action;
    const char* host;
    const char* pem;
    Trusted after;
  };
  const Step steps[] = {
      {"trust", "a.example", PEM_A, {{"a.example", PEM_A}}},
      {"trust", "b.example", PEM_A, {{"a.example", PEM_A}, {"b.example", PEM_A}}},
      {"trust", "a.example", PEM_B, {{"a.example", PEM_B}, {"b.example", PEM_A}}},
      {"forget", "c.example", nullptr, {{"a.example", PEM_B}, {"b.example", PEM_A}}},
      {"forget", "a.example", nullptr, {{"b.example", PEM_A}}},
  };
  for (const auto& step : steps) {
    if (std::string(step.action) == "trust")
      store->trust(step.host, step.pem);
    else
      store->forget(step.host);
    EXPECT_EQ(store->get(), step.after) << step.action << " " << step.host;
    EXPECT_EQ(certificates::read_json(read_bytes(file()).value_or("")), step.after);
    // A later run reads what this one wrote.
    EXPECT_EQ(Store::load(temp.path())->get(), step.after);
  }
  EXPECT_EQ(store->certificate("b.example"), PEM_A);
  EXPECT_EQ(store->certificate("a.example"), std::nullopt);
  EXPECT_EQ(names(), std::vector<std::string>{"trusted-certificates.json"});
}

TEST_F(StoreTest, WithoutAFolderItKeepsInMemory) {
  auto store = Store::load(std::nullopt);
  store->trust("a.example", PEM_A);
  EXPECT_EQ(store->certificate("a.example"), PEM_A);
  EXPECT_TRUE(names().empty());
}

// A folder where the file should be is never replaced; the start goes on
// with nothing trusted and changes stay in memory.
TEST_F(StoreTest, SomethingElseAtThePathIsLeftAlone) {
  fs::create_directories(file());
  auto store = Store::load(temp.path());
  EXPECT_EQ(store->get(), Trusted{});
  store->trust("a.example", PEM_A);
  EXPECT_TRUE(fs::is_directory(file()));
  EXPECT_EQ(store->certificate("a.example"), PEM_A);
}

}  // namespace

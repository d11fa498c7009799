// The store shared between threads, and its lock after a change that threw.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "installations/json.h"
#include "installations/store.h"
#include "temp_dir.h"

namespace {

using installations::Store;
using installations_test::read_bytes;
using installations_test::TempDir;

// Six writers add 40 addresses each, 240 in all and all different. Three readers check every
// snapshot while the writers run.
TEST(StoreThreads, NoUpdateIsLostAndTheFileHoldsTheFinalRecord) {
  TempDir temp;
  auto store = Store::load(temp.path());
  constexpr int kWriters = 6;
  constexpr int kAddressesEach = 40;

  // Cleared only after every writer has joined, so the readers see all the writes before they
  // stop.
  std::atomic<bool> writing{true};
  std::atomic<int> torn_snapshots{0};
  std::vector<std::thread> readers;
  for (int r = 0; r < 3; ++r) {
    readers.emplace_back([&] {
      while (writing.load()) {
        // Every snapshot is a record some change left: the front entry is
        // `last`, and no entry is there twice.
        Installations seen = store->get();
        std::set<std::string> unique(seen.list.begin(), seen.list.end());
        // A consistent record has no duplicate entries, and last is its first entry, or no last at
        // all when the list is empty.
        bool whole = unique.size() == seen.list.size() &&
                     (seen.list.empty() ? !seen.last : seen.last == seen.list.front());
        if (!whole) torn_snapshots.fetch_add(1);
      }
    });
  }
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    // w is captured by value because the loop variable changes while threads still run.
    writers.emplace_back([&store, w] {
      for (int i = 0; i < kAddressesEach; ++i) {
        std::string address = "https://w" + std::to_string(w) + ".example/n" + std::to_string(i);
        auto answer = store->update([&](Installations& r) { return r.remember(address); });
        EXPECT_EQ(answer, address);
      }
    });
  }
  for (auto& writer : writers) writer.join();
  writing = false;
  for (auto& reader : readers) reader.join();

  const Installations final_record = store->get();
  EXPECT_EQ(torn_snapshots.load(), 0);
  // 240 entries means no remember overwrote another's change.
  EXPECT_EQ(final_record.list.size(), std::size_t{kWriters * kAddressesEach});
  EXPECT_EQ(std::set<std::string>(final_record.list.begin(), final_record.list.end()).size(),
            final_record.list.size());
  // The file must match the final record, so no earlier write landed after a later one.
  EXPECT_EQ(read_bytes(temp.path() / "installations.json"),
            installations::to_json_pretty(final_record));
}

// The change learns b and then throws. update passes the exception on, and after that get answers
// an empty record.
TEST(StorePoisoning, GetAnswersEmptyAndUpdateGoesOnWithTheRecord) {
  TempDir temp;
  auto store = Store::load(temp.path());
  store->update([](Installations& r) { r.remember("https://a.example"); });

  EXPECT_THROW(store->update([](Installations& r) {
    r.learn("https://b.example");
    throw std::runtime_error("change failed half-way");
  }),
               std::runtime_error);

  EXPECT_EQ(store->get(), Installations{});
  // The change before the exception stays in the record, and update works on
  // that record, writing it whole.
  EXPECT_EQ(store->update([](Installations& r) { return r.remember("https://c.example"); }),
            "https://c.example");
  // get keeps answering empty even after a successful update.
  EXPECT_EQ(store->get(), Installations{});
  EXPECT_EQ(read_bytes(temp.path() / "installations.json"),
            installations::to_json_pretty(
                {{"https://c.example", "https://a.example", "https://b.example"},
                 "https://c.example",
                 std::nullopt}));
}

}  // namespace

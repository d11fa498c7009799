// Which installation a page belongs to.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "installations/installations.h"

namespace {

// One row of a table: the entries of the record, a page address, and the position of the entry
// expected to own that page. std::nullopt means no entry owns it.
struct Case {
  std::vector<std::string> list;
  const char* page;
  std::optional<std::size_t> owner;  // index into list
};

// Each INSTANTIATE_TEST_SUITE_P below feeds its Case rows to the single test in this fixture.
class OwnerTest : public testing::TestWithParam<Case> {};

// The owner is found by list position and not by best match. In ListOrder, the bare origin listed
// first wins over a longer path entry listed after it.
TEST_P(OwnerTest, FindsTheFirstOwningEntry) {
  const Case& c = GetParam();
  // Only the list matters to owner here. The other two fields, last and standard, stay empty.
  Installations record{c.list, std::nullopt, std::nullopt};
  // Every page string must parse, including the data: and about: ones. ASSERT stops the case
  // before owner is asked about a page that failed to parse.
  auto page = url::parse(c.page);
  ASSERT_TRUE(page) << c.page;

  const std::string* found = record.owner(*page);
  if (!c.owner) {
    // The streamed message is evaluated only when the expectation fails, which means found is
    // non-null. So dereferencing it there does not touch a null pointer.
    EXPECT_EQ(found, nullptr) << c.page << " owned by " << *found;
  } else {
    // The answer points into the record itself, at the owning position.
    EXPECT_EQ(found, &record.list[*c.owner]) << c.page;
  }
}

// An entry with a path. It owns pages by that path prefix on the same origin.
const std::vector<std::string> kApp = {"https://tolva.example/app"};
// A bare origin. It owns every page on that origin, whatever the path, query or fragment.
const std::vector<std::string> kOrigin = {"https://tolva.example"};

// By these rows, the prefix is a plain, case-sensitive string prefix of the path. "/app" owns
// "/apple" and "/app/x" but not "/ap" or "/App". The query and fragment play no part.
INSTANTIATE_TEST_SUITE_P(PathPrefix, OwnerTest,
                         testing::Values(Case{kApp, "https://tolva.example/app", 0},
                                         Case{kApp, "https://tolva.example/app/", 0},
                                         Case{kApp, "https://tolva.example/app/x", 0},
                                         Case{kApp, "https://tolva.example/apple", 0},
                                         Case{kApp, "https://tolva.example/app?tenant=2#top", 0},
                                         Case{kApp, "https://tolva.example/ap", std::nullopt},
                                         Case{kApp, "https://tolva.example/App", std::nullopt},
                                         Case{kApp, "https://tolva.example/", std::nullopt},
                                         Case{kOrigin, "https://tolva.example/any/where?x=1", 0},
                                         Case{kOrigin, "https://tolva.example", 0}));

// By these rows, the scheme, host and port must all match after parsing. An explicit 443 equals no
// port on https, and host letter case is ignored. Differently spelled IP addresses compare equal.
// data: and about: pages have no owner.
INSTANTIATE_TEST_SUITE_P(
    Origin, OwnerTest,
    testing::Values(Case{kOrigin, "http://tolva.example/", std::nullopt},
                    Case{kOrigin, "https://tolva.example:8443/", std::nullopt},
                    Case{kOrigin, "https://other.tolva.example/", std::nullopt},
                    Case{kOrigin, "https://tolva.example:443/x", 0},
                    Case{kOrigin, "https://TOLVA.example/x", 0},
                    Case{{"http://[::1]:8080"}, "http://[0:0::1]:8080/x", 0},
                    Case{{"http://127.0.0.1"}, "http://0x7f.0.0.1/", 0},
                    // A hand-edited entry in another form is parsed first.
                    Case{{"HTTPS://Tolva.Example:443/app/"}, "https://tolva.example/app/x", 0},
                    Case{kOrigin, "data:text/html,hallo", std::nullopt},
                    Case{kOrigin, "about:blank", std::nullopt}));

// The answer counts positions in the list as given. In the row whose first two entries do not
// parse, the origin is the third entry, so its index is 2. An empty list owns nothing.
INSTANTIATE_TEST_SUITE_P(
    ListOrder, OwnerTest,
    testing::Values(
        Case{{"https://tolva.example/app", "https://tolva.example"},
             "https://tolva.example/app/x",
             0},
        Case{{"https://tolva.example", "https://tolva.example/app"},
             "https://tolva.example/app/x",
             0},
        Case{{"https://tolva.example/app", "https://tolva.example"}, "https://tolva.example/x", 1},
        // Entries that do not parse are passed over.
        Case{{"tolva.example", "", "https://tolva.example"}, "https://tolva.example/", 2},
        Case{{}, "https://tolva.example/", std::nullopt}));

// A blob address has the origin of the address inside it, but its path is
// that inner address and never begins with "/": only a bare origin owns it.
INSTANTIATE_TEST_SUITE_P(
    Blob, OwnerTest,
    testing::Values(Case{kOrigin, "blob:https://tolva.example/3f1c", 0},
                    Case{kApp, "blob:https://tolva.example/app/3f1c", std::nullopt},
                    Case{{"https://tolva.example/app", "https://tolva.example"},
                         "blob:https://tolva.example/app/3f1c",
                         1}));

}  // namespace

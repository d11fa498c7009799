// The four changes of the record and its equality.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "installations/installations.h"

namespace {

using Change = std::function<std::optional<std::string>(Installations&)>;

struct Case {
  const char* name;
  Installations before;
  Change change;
  Installations after;
  std::optional<std::string> answer;  // what remember answers; nothing for the others
};

Change remember(const char* text) {
  return [text](Installations& r) { return r.remember(text); };
}
Change learn(const char* text) {
  return [text](Installations& r) { return r.learn(text), std::optional<std::string>(); };
}
Change forget(const char* text) {
  return [text](Installations& r) { return r.forget(text), std::optional<std::string>(); };
}
Change set_standard(std::optional<const char*> text) {
  return [text](Installations& r) {
    r.set_standard(text ? std::optional<std::string_view>(*text) : std::nullopt);
    return std::optional<std::string>();
  };
}

const std::string A = "https://a.example";
const std::string B = "https://b.example/app";
const std::string C = "http://c.example:8080";

class ChangeTest : public testing::TestWithParam<Case> {};

TEST_P(ChangeTest, LeavesTheExpectedRecord) {
  const Case& c = GetParam();
  Installations record = c.before;
  EXPECT_EQ(c.change(record), c.answer);
  EXPECT_EQ(record, c.after);
}

std::string name_of(const testing::TestParamInfo<Case>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(
    Remember, ChangeTest,
    testing::Values(Case{"NewAddressGoesToTheFront",
                         {{A, B}, A, B},
                         remember(" HTTP://C.example:8080/ "),
                         {{C, A, B}, C, B},
                         C},
                    Case{"KnownAddressMovesToTheFront",
                         {{A, B, C}, A, std::nullopt},
                         remember(C.c_str()),
                         {{C, A, B}, C, std::nullopt},
                         C},
                    Case{"CopiesFromAFileCollapseToOne",
                         {{B, A, B, C, B}, std::nullopt, std::nullopt},
                         remember(B.c_str()),
                         {{B, A, C}, B, std::nullopt},
                         B},
                    Case{"VariantMovesTheExistingEntry",
                         {{A, B}, std::nullopt, std::nullopt},
                         remember("https://B.example:443/app/"),
                         {{B, A}, B, std::nullopt},
                         B},
                    // An entry in another form, from a hand-edited file, is not the
                    // normal form and stays.
                    Case{"OtherFormOfAnEntryStays",
                         {{"https://B.example/app/"}, std::nullopt, std::nullopt},
                         remember(B.c_str()),
                         {{B, "https://B.example/app/"}, B, std::nullopt},
                         B},
                    Case{"RefusedTextChangesNothing",
                         {{A}, A, A},
                         remember("ftp://a.example"),
                         {{A}, A, A},
                         std::nullopt},
                    Case{"TextWithoutSchemeChangesNothing",
                         {{A}, A, A},
                         remember("b.example"),
                         {{A}, A, A},
                         std::nullopt}),
    name_of);

INSTANTIATE_TEST_SUITE_P(Learn, ChangeTest,
                         testing::Values(Case{"NewAddressIsAppended",
                                              {{A}, A, A},
                                              learn("https://b.example/app/"),
                                              {{A, B}, A, A},
                                              std::nullopt},
                                         Case{"KnownAddressChangesNothing",
                                              {{A, B}, B, std::nullopt},
                                              learn("HTTPS://A.EXAMPLE/"),
                                              {{A, B}, B, std::nullopt},
                                              std::nullopt},
                                         Case{"RefusedTextChangesNothing",
                                              {{A}, std::nullopt, std::nullopt},
                                              learn("a.example/x"),
                                              {{A}, std::nullopt, std::nullopt},
                                              std::nullopt}),
                         name_of);

INSTANTIATE_TEST_SUITE_P(
    Forget, ChangeTest,
    testing::Values(
        Case{"RemovesEveryCopyAndClearsLastAndStandard",
             {{A, B, A}, A, A},
             forget(A.c_str()),
             {{B}, std::nullopt, std::nullopt},
             std::nullopt},
        Case{"KeepsTheOthers", {{A, B, C}, A, C}, forget(B.c_str()), {{A, C}, A, C}, std::nullopt},
        // No normalising: another form of an entry matches nothing.
        Case{"OtherFormRemovesNothing",
             {{A}, A, A},
             forget("https://a.example/"),
             {{A}, A, A},
             std::nullopt},
        // `last` and `standard` are cleared by equality even when the file
        // had them outside the list.
        Case{"ClearsLastOutsideTheList",
             {{A}, C, std::nullopt},
             forget(C.c_str()),
             {{A}, std::nullopt, std::nullopt},
             std::nullopt}),
    name_of);

INSTANTIATE_TEST_SUITE_P(SetStandard, ChangeTest,
                         testing::Values(Case{"EntryBecomesStandard",
                                              {{A, B}, A, std::nullopt},
                                              set_standard(B.c_str()),
                                              {{A, B}, A, B},
                                              std::nullopt},
                                         Case{"NothingClears",
                                              {{A, B}, A, B},
                                              set_standard(std::nullopt),
                                              {{A, B}, A, std::nullopt},
                                              std::nullopt},
                                         Case{"TextNotInTheListClears",
                                              {{A, B}, A, B},
                                              set_standard("https://b.example/app/"),
                                              {{A, B}, A, std::nullopt},
                                              std::nullopt},
                                         Case{"EmptyListClears",
                                              {{}, std::nullopt, A},
                                              set_standard(A.c_str()),
                                              {{}, std::nullopt, std::nullopt},
                                              std::nullopt}),
                         name_of);

TEST(InstallationsEquality, ComparesEveryFieldExactly) {
  const Installations base{{A, B}, A, std::nullopt};
  EXPECT_EQ(base, (Installations{{A, B}, A, std::nullopt}));
  EXPECT_NE(base, (Installations{{B, A}, A, std::nullopt}));
  EXPECT_NE(base, (Installations{{A, B, B}, A, std::nullopt}));
  EXPECT_NE(base, (Installations{{A, "https://b.example/app/"}, A, std::nullopt}));
  EXPECT_NE(base, (Installations{{A, B}, std::nullopt, std::nullopt}));
  EXPECT_NE(base, (Installations{{A, B}, A, std::string()}));
}

}  // namespace

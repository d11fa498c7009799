// Reading the record from installations.json: both accepted forms and every
// refusal.
#include <gtest/gtest.h>

#include <string>

#include "installations/json.h"

namespace {

using namespace std::string_literals;

struct Accepted {
  const char* name;
  std::string text;
  Installations record;
};

class JsonReadAcceptedTest : public testing::TestWithParam<Accepted> {};

TEST_P(JsonReadAcceptedTest, ReadsTheRecordUnchanged) {
  auto read = installations::read_json(GetParam().text);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read.value(), GetParam().record);
}

// A value nested `depth` arrays deep.
std::string nested(std::size_t depth, const std::string& inner = "") {
  return std::string(depth, '[') + inner + std::string(depth, ']');
}

constexpr std::size_t kDeep = 1'000'000;

const Installations kTwo{
    {"https://a.example", "https://b.example/x"}, "https://a.example", "https://b.example/x"};

INSTANTIATE_TEST_SUITE_P(
    Forms, JsonReadAcceptedTest,
    testing::Values(
        Accepted{"PrettyForm", installations::to_json_pretty(kTwo), kTwo},
        Accepted{"CompactForm", installations::to_json_compact(kTwo), kTwo},
        Accepted{
            "ArrayForm",
            R"([["https://a.example","https://b.example/x"],"https://a.example","https://b.example/x"])",
            kTwo},
        Accepted{"ArrayFormWithNulls", R"([[], null, null])", {}},
        Accepted{
            "MembersInAnyOrder",
            R"({"standard":"https://b.example/x","last":"https://a.example","list":["https://a.example","https://b.example/x"]})",
            kTwo},
        Accepted{"LastAndStandardAbsent", R"({"list":["x"]})", {{"x"}, std::nullopt, std::nullopt}},
        Accepted{"LastAndStandardNull", R"({"list":[],"last":null,"standard":null})", {}},
        // Other members are skipped whatever they hold, repeated or nested
        // members named like ours included.
        Accepted{"OtherMembersSkipped",
                 R"({"version":2,"list":[],"extra":{"list":1,"list":2},"extra":[{"last":0}]})",
                 {}},
        // However deep a skipped member goes, reading needs neither stack
        // nor a tree for it.
        Accepted{"DeeplyNestedSkippedMember",
                 R"({"list":["x"],"extra":)" + nested(kDeep, R"({"list":1})") + "}",
                 {{"x"}, std::nullopt, std::nullopt}},
        Accepted{"MemberNameWithEscapes",
                 R"({"l\u0069st":["x"],"\u006cast":"x"})",
                 {{"x"}, "x", std::nullopt}},
        // Values are taken as they stand: no normalising, duplicates kept,
        // `last` and `standard` need not be entries.
        Accepted{
            "ValuesUnchanged",
            R"({"list":["HTTPS://A.example/","HTTPS://A.example/","b"],"last":"c","standard":""})",
            {{"HTTPS://A.example/", "HTTPS://A.example/", "b"}, "c", ""}},
        Accepted{"EscapesDecoded",
                 R"({"list":["a\nb\u00fc\/"]})",
                 {{"a\nb\xC3\xBC/"}, std::nullopt, std::nullopt}},
        Accepted{"WhitespaceAround", " \t\r\n{\"list\":[]}\r\n\t ", {}}),
    [](const testing::TestParamInfo<Accepted>& info) { return std::string(info.param.name); });

struct Refused {
  const char* name;
  std::string text;
};

class JsonReadRefusedTest : public testing::TestWithParam<Refused> {};

TEST_P(JsonReadRefusedTest, FailsWithAReason) {
  auto read = installations::read_json(GetParam().text);
  ASSERT_FALSE(read) << "accepted: " << GetParam().text;
  EXPECT_FALSE(read.error().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, JsonReadRefusedTest,
    testing::Values(Refused{"EmptyObject", "{}"}, Refused{"ListNull", R"({"list":null})"},
                    Refused{"ListNotAnArray", R"({"list":"https://a.example"})"},
                    Refused{"NumberAmongEntries", R"({"list":["a",1]})"},
                    Refused{"LastNotText", R"({"list":[],"last":1})"},
                    Refused{"StandardNotText", R"({"list":[],"standard":false})"},
                    Refused{"ListTwice", R"({"list":[],"list":[]})"},
                    Refused{"LastTwice", R"({"list":[],"last":"a","last":"a"})"},
                    Refused{"StandardTwice", R"({"standard":null,"list":[],"standard":null})"},
                    Refused{"ListTwiceOnceEscaped", R"({"list":[],"l\u0069st":[]})"},
                    Refused{"TextAfterTheValue", R"({"list":[]} x)"},
                    Refused{"SecondValue", R"({"list":[]}{"list":[]})"},
                    Refused{"ZeroByteThenText", "{\"list\":[]}\0{\"x\":1}"s},
                    Refused{"TrailingZeroByte", "{\"list\":[]}\0"s},
                    Refused{"ByteOrderMark", "\xEF\xBB\xBF{\"list\":[]}"},
                    Refused{"ByteOrderMarkAfterWhitespace", " \xEF\xBB\xBF{\"list\":[]}"},
                    Refused{"ArrayOfTwo", R"([[],null])"},
                    Refused{"ArrayOfFour", R"([[],null,null,null])"},
                    Refused{"ArrayWithListNotAnArray", R"(["a",null,null])"},
                    Refused{"ArrayWithNumberAsLast", R"([[],1,null])"},
                    Refused{"String", R"("https://a.example")"}, Refused{"Number", "1"},
                    Refused{"Null", "null"}, Refused{"True", "true"}, Refused{"Nothing", ""},
                    Refused{"OnlyWhitespace", " \n"}, Refused{"TrailingComma", R"({"list":[],})"},
                    Refused{"Comment", "{\"list\":[]} // the list"},
                    Refused{"InvalidUtf8", "{\"list\":[\"\xff\"]}"},
                    Refused{"Truncated", "{\n  \"list\": [\n    \"https://a.exa"},
                    // Numbers beyond what the parser can hold are refusals
                    // like any other, even where the member is skipped.
                    Refused{"NumberOutOfRangeInSkippedMember", R"({"list":[],"size":1e400})"},
                    Refused{"NegativeNumberOutOfRangeInSkippedMember",
                            R"({"size":[-1e400],"list":[]})"},
                    Refused{"LongIntegerInSkippedMember",
                            R"({"list":[],"size":)" + std::string(400, '9') + "}"},
                    Refused{"NumberOutOfRangeInTheList", R"({"list":["a",1e400]})"},
                    Refused{"NumberOutOfRangeAsLast", R"([[],1e999,null])"},
                    Refused{"DeeplyNestedList", R"({"list":)" + nested(kDeep) + "}"},
                    Refused{"DeeplyNestedUnclosed", R"({"list":[],"x":)" + std::string(kDeep, '[')},
                    Refused{"DeeplyNestedAsLast", R"({"list":[],"last":)" + nested(kDeep) + "}"}),
    [](const testing::TestParamInfo<Refused>& info) { return std::string(info.param.name); });

}  // namespace

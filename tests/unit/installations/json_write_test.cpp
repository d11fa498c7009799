// The compact and pretty JSON forms, byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "installations/json.h"

namespace {

struct Case {
  const char* name;
  Installations record;
  std::string compact;
  std::string pretty;
};

class JsonWriteTest : public testing::TestWithParam<Case> {};

TEST_P(JsonWriteTest, WritesBothFormsExactly) {
  const Case& c = GetParam();
  EXPECT_EQ(installations::to_json_compact(c.record), c.compact);
  EXPECT_EQ(installations::to_json_pretty(c.record), c.pretty);
  // The value the command answers with serialises to the compact form.
  EXPECT_EQ(installations::to_json(c.record).dump(), c.compact);
}

// Every character that JSON requires to be escaped, and the ones it must
// leave alone: the solidus, U+007F, and non-ASCII text of two to four bytes.
const std::string kAwkward = std::string("q\"b\\s/\b\f\n\r\t") + '\0' + "\x01\x1f\x7f" + "ü€😀";
const std::string kAwkwardEscaped =
    std::string("\"q\\\"b\\\\s/\\b\\f\\n\\r\\t\\u0000\\u0001\\u001f") + "\x7f" + "ü€😀\"";

INSTANTIATE_TEST_SUITE_P(
    Forms, JsonWriteTest,
    testing::Values(
        Case{"Empty",
             {},
             R"({"list":[],"last":null,"standard":null})",
             "{\n  \"list\": [],\n  \"last\": null,\n  \"standard\": null\n}"},
        Case{
            "TwoEntriesFirstIsLast",
            {{"https://a.example", "http://b.example:8080/x"}, "https://a.example", std::nullopt},
            R"({"list":["https://a.example","http://b.example:8080/x"],"last":"https://a.example","standard":null})",
            "{\n"
            "  \"list\": [\n"
            "    \"https://a.example\",\n"
            "    \"http://b.example:8080/x\"\n"
            "  ],\n"
            "  \"last\": \"https://a.example\",\n"
            "  \"standard\": null\n"
            "}"},
        Case{"StandardWithoutLast",
             {{"https://a.example"}, std::nullopt, "https://a.example"},
             R"({"list":["https://a.example"],"last":null,"standard":"https://a.example"})",
             "{\n  \"list\": [\n    \"https://a.example\"\n  ],\n  \"last\": null,\n"
             "  \"standard\": \"https://a.example\"\n}"},
        Case{"Escapes",
             {{kAwkward}, kAwkward, kAwkward},
             "{\"list\":[" + kAwkwardEscaped + "],\"last\":" + kAwkwardEscaped +
                 ",\"standard\":" + kAwkwardEscaped + "}",
             "{\n  \"list\": [\n    " + kAwkwardEscaped + "\n  ],\n  \"last\": " + kAwkwardEscaped +
                 ",\n  \"standard\": " + kAwkwardEscaped + "\n}"}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(JsonWrite, EmptyRecordHasTheKnownSizes) {
  EXPECT_EQ(installations::to_json_compact({}).size(), 39u);
  EXPECT_EQ(installations::to_json_pretty({}).size(), 52u);
}

// A record built by hand may hold bytes that are not UTF-8; writing must not
// fail (it would throw inside a command or a save), and stays valid JSON.
TEST(JsonWrite, InvalidUtf8IsReplacedInsteadOfThrowing) {
  Installations record{{"https://a.example/\xff"}, std::nullopt, std::nullopt};
  std::string text;
  ASSERT_NO_THROW(text = installations::to_json_pretty(record));
  auto reread = installations::read_json(text);
  ASSERT_TRUE(reread) << reread.error();
  EXPECT_EQ(reread.value().list.at(0), "https://a.example/\xEF\xBF\xBD");
}

}  // namespace

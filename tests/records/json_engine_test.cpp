#include "records/json_engine.h"

#include <string>

#include <gtest/gtest.h>

#include "record_outcome.h"

namespace tvq {

// A record with every kind of field the table builders offer, defined as other records are.
struct Sample {
    double depth_mm = 0;
    uint32_t count = 0;
    bool glued = true;
    std::optional<std::string> label;
    std::optional<std::string> note;
    nlohmann::json extra;
    std::vector<int32_t> offsets;
    std::optional<uint64_t> size;
};

const json::RecordDef<Sample>& record_def(json::Type<Sample>) {
    static const json::RecordDef<Sample> def{
        "Sample",
        {
            json::field("depthMm", &Sample::depth_mm),
            json::field("count", &Sample::count),
            json::field("glued", &Sample::glued).or_default(true),
            json::field("label", &Sample::label),
            json::field("note", &Sample::note).omit_when_absent(),
            json::field("extra", &Sample::extra).or_default(nlohmann::json::object()),
            json::field("offsets", &Sample::offsets).or_default({}),
            json::field("size", &Sample::size).or_default(std::nullopt).omit_when_absent(),
        },
    };
    return def;
}

namespace {

using testing::OutcomeCase;
using testing::text_outcome;
using testing::value_outcome;

TEST(JsonEngine, FieldBuilders) {
    const OutcomeCase cases[] = {
        {R"({"depthMm": 1, "count": 2})",
         R"({"depthMm":1.0,"count":2,"glued":true,"label":null,"extra":{},"offsets":[]})"},
        {R"({"depthMm": 1, "count": 2, "label": "a", "note": "b", "size": 18446744073709551615,
             "extra": {"z": [1, -2, 0.5], "a": null}, "offsets": [-2147483648, 2147483647]})",
         R"({"depthMm":1.0,"count":2,"glued":true,"label":"a","note":"b",)"
         R"("extra":{"a":null,"z":[1,-2,0.5]},"offsets":[-2147483648,2147483647],)"
         R"("size":18446744073709551615})"},
        {R"({"depthMm": 1, "count": 2, "extra": null})",
         R"({"depthMm":1.0,"count":2,"glued":true,"label":null,"extra":null,"offsets":[]})"},
        {R"({"depthMm": 1, "count": 2, "offsets": [2147483648]})",
         "error: invalid value: integer `2147483648`, expected i32"},
        {R"({"depthMm": 1, "count": 2, "offsets": [-2147483649]})",
         "error: invalid value: integer `-2147483649`, expected i32"},
        {R"({"depthMm": 1, "count": 2, "size": -1})",
         "error: invalid value: integer `-1`, expected u64"},
        {R"({"depthMm": 1, "count": 2, "glued": null})",
         "error: invalid type: unit value, expected a boolean"},
        // Positional: the optional label must be there, trailing defaulted fields may not.
        {"[1, 2, false, null, null]",
         R"({"depthMm":1.0,"count":2,"glued":false,"label":null,"extra":{},"offsets":[]})"},
        {"[1, 2, false]", "error: invalid length 3, expected struct Sample with 8 elements"},
        {"[1, 2]", "error: invalid length 3, expected struct Sample with 8 elements"},
        {"[1, 2, true, null, null, 5, [], 7, 8]",
         "error: invalid length 9, expected fewer elements in array"},
    };
    for (const auto& c : cases) EXPECT_EQ(value_outcome<Sample>(c.input), c.expected) << c.input;
}

TEST(JsonEngine, MessageTemplates) {
    EXPECT_EQ(json::unknown_variant_message("x", {}), "unknown variant `x`, there are no variants");
    EXPECT_EQ(json::unknown_variant_message("x", {"a"}), "unknown variant `x`, expected `a`");
    EXPECT_EQ(json::unknown_variant_message("x", {"a", "b"}),
              "unknown variant `x`, expected `a` or `b`");
    EXPECT_EQ(json::unknown_variant_message("x", {"a", "b", "c"}),
              "unknown variant `x`, expected one of `a`, `b`, `c`");
    struct Case {
        nlohmann::json value;
        const char* found;
    };
    const Case found[] = {
        {nullptr, "unit value"},
        {true, "boolean `true`"},
        {false, "boolean `false`"},
        {5, "integer `5`"},
        {-5, "integer `-5`"},
        {300.0, "floating point `300.0`"},
        {1e20, "floating point `100000000000000000000.0`"},
        {0.1, "floating point `0.1`"},
        {"a\"b\\c\nd\re\tf", R"(string "a\"b\\c\nd\re\tf")"},
        {std::string("x\x01y\x7f\0", 5), R"(string "x\u{1}y\u{7f}\0")"},
        {"K\xC3\xA4se \xE2\x80\x94 \xC2\x85", R"(string "Käse — \u{85}")"},
        {nlohmann::json::array(), "sequence"},
        {nlohmann::json::object(), "map"},
    };
    for (const auto& c : found) EXPECT_EQ(json::describe(c.value), c.found);
}

TEST(JsonEngine, StringEscapesInWrittenText) {
    struct Case {
        std::string in;
        const char* out;
    };
    const Case cases[] = {
        {"plain", R"("plain")"},
        {"a\"b\\c/d", R"("a\"b\\c/d")"},
        {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
        {std::string("\0\x01\x1f\x7f", 4), "\"\\u0000\\u0001\\u001f\x7f\""},
        {"\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80", "\"\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80\""},
    };
    for (const auto& c : cases) {
        std::string out;
        json::append_escaped(out, c.in);
        EXPECT_EQ(out, c.out);
        // What is written reads back unchanged.
        auto back = json::from_text<std::string>(out);
        ASSERT_TRUE(back.ok()) << back.error();
        EXPECT_EQ(*back, c.in);
    }
}

TEST(JsonEngine, PrettyLayout) {
    json::Writer w(json::Style::Pretty);
    w.begin_object();
    w.member("lineColor", json::Rgb{91, 156, 245});
    w.member("empty", std::vector<std::string>{});
    w.key("nothing");
    w.begin_object();
    w.end_object();
    w.member("nested", nlohmann::json::parse(R"({"b": [1, {"c": 2.5}], "a": "x"})"));
    w.member("ratio", 0.00001);
    w.member("big", 1e16);
    w.member("name", "Ä");
    w.end_object();
    EXPECT_EQ(w.text(), R"({
  "lineColor": [
    91,
    156,
    245
  ],
  "empty": [],
  "nothing": {},
  "nested": {
    "a": "x",
    "b": [
      1,
      {
        "c": 2.5
      }
    ]
  },
  "ratio": 0.00001,
  "big": 1e16,
  "name": "Ä"
})");
    EXPECT_TRUE(w.status().ok());

    json::Writer c;
    c.begin_array();
    c.value(1.0).value(std::numeric_limits<double>::quiet_NaN()).value(std::string("s"));
    c.value(std::optional<bool>{}).value(int64_t{-3}).value(uint8_t{255});
    c.end_array();
    EXPECT_EQ(c.text(), R"([1.0,null,"s",null,-3,255])");
}

std::string nested(int depth, const std::string& inner = "1") {
    return std::string(size_t(depth), '[') + inner + std::string(size_t(depth), ']');
}

TEST(JsonEngine, NestingLimit) {
    const int limit = json::kMaxDepth;
    // Text: the deepest allowed document reads; one level more is refused, also in skipped
    // values, and never by running out of stack.
    EXPECT_TRUE(json::from_text<nlohmann::json>(nested(limit)).ok());
    EXPECT_EQ(json::from_text<nlohmann::json>(nested(limit + 1)).error(),
              "recursion limit exceeded at line 1 column 128");
    EXPECT_EQ(text_outcome<Sample>(R"({"unknown": )" + nested(limit) + "}"),
              "error: recursion limit exceeded at line 1 column 139");
    EXPECT_FALSE(json::from_text<nlohmann::json>(nested(100000)).ok());

    // Values: the same limit, counted from the record's own level, so that nothing is kept
    // that the text reader would later refuse.
    auto deep = nlohmann::json::parse(nested(limit - 1));
    auto ok =
        json::from_value<Sample>(nlohmann::json{{"depthMm", 1}, {"count", 1}, {"extra", deep}});
    ASSERT_TRUE(ok.ok()) << ok.error();
    const std::string written = json::to_pretty(ok.value());
    EXPECT_TRUE(json::from_text<Sample>(written).ok());

    auto deeper = nlohmann::json::parse(nested(limit));
    EXPECT_EQ(value_outcome<Sample>(
                  nlohmann::json{{"depthMm", 1}, {"count", 1}, {"extra", deeper}}.dump()),
              "error: recursion limit exceeded");

    // A value built in code beyond the limit is refused by the writer.
    nlohmann::json built = 1;
    for (int i = 0; i < limit + 5; ++i) built = nlohmann::json::array({built});
    json::Writer w;
    w.value(built);
    EXPECT_EQ(w.status().error(), "recursion limit exceeded");
}

TEST(JsonEngine, TextSyntaxMessages) {
    const OutcomeCase cases[] = {
        {R"("a)", "error: EOF while parsing a string at line 1 column 2"},
        {"\"a\nb\"",
         "error: control character (\\u0000-\\u001F) found while parsing a string at "
         "line 2 column 0"},
        {R"("\x")", "error: invalid escape at line 1 column 3"},
        {R"("\u12G4")", "error: invalid escape at line 1 column 6"},
        {R"("\uDC00")", "error: lone leading surrogate in hex escape at line 1 column 7"},
        {R"("\uD800x")", "error: unexpected end of hex escape at line 1 column 8"},
        {R"("\uD800\u0041")", "error: lone leading surrogate in hex escape at line 1 column 13"},
        {R"("\uD83D\uDE00")", "\"\xF0\x9F\x98\x80\""},
        {R"("\u00e4\/")", "\"\xC3\xA4/\""},
        {"\"\xFF\"", "error: invalid unicode code point at line 1 column 2"},
        {"\"\xC3\"", "error: invalid unicode code point at line 1 column 2"},
        {"\"\xED\xA0\x80\"", "error: invalid unicode code point at line 1 column 2"},
        {"01", "error: invalid number at line 1 column 2"},
        {"-", "error: EOF while parsing a value at line 1 column 1"},
        {"-x", "error: invalid number at line 1 column 2"},
        {"1.", "error: EOF while parsing a value at line 1 column 2"},
        {"1.e3", "error: invalid number at line 1 column 3"},
        {"1e", "error: EOF while parsing a value at line 1 column 2"},
        {"1e+x", "error: invalid number at line 1 column 4"},
        {"1e400", "error: number out of range at line 1 column 5"},
        {"-1e400", "error: number out of range at line 1 column 6"},
        {"1e-400", "0.0"},
        {"0.0000000000000000000000000000000000000000000000001e-300", "0.0"},
        {"123456789012345678901234567890", "1.2345678901234568e29"},
        {"-9223372036854775808", "-9223372036854775808"},
        {"-9223372036854775809", "-9.223372036854776e18"},
        {"-0", "-0.0"},
        {"nul", "error: EOF while parsing a value at line 1 column 3"},
        {"nulL", "error: expected ident at line 1 column 4"},
        {"tru e", "error: expected ident at line 1 column 4"},
        {"[1 2]", "error: expected `,` or `]` at line 1 column 4"},
        {"[1,", "error: EOF while parsing a value at line 1 column 3"},
        {"[1", "error: EOF while parsing a list at line 1 column 2"},
        {"[,1]", "error: expected value at line 1 column 2"},
        {R"({"a" 1})", "error: expected `:` at line 1 column 6"},
        {R"({"a": 1 "b": 2})", "error: expected `,` or `}` at line 1 column 9"},
        {R"({"a": 1, })", "error: trailing comma at line 1 column 10"},
        {"{1: 2}", "error: key must be a string at line 1 column 2"},
        {"\xEF\xBB\xBF"
         "1",
         "error: expected value at line 1 column 1"},
        {"  \n  x", "error: expected value at line 2 column 3"},
        {" [1, {\"a\": [true, false, null]}] ", R"([1,{"a":[true,false,null]}])"},
        {R"({"b": 1, "a": 2, "b": 3})", R"({"a":2,"b":3})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text_outcome<nlohmann::json>(c.input), c.expected) << c.input;
}

TEST(JsonEngine, TextReaderStopsBehindTheValue) {
    json::TextReader in(R"( {"depthMm": 2, "count": 3} , 42)");
    auto s = json::read<Sample>(in);
    ASSERT_TRUE(s.ok()) << s.error();
    EXPECT_EQ(in.offset(), 27u);
    EXPECT_EQ(in.finish().error(), "trailing characters at line 1 column 29");
}

TEST(JsonEngine, NumbersKeepTheirKind) {
    // Integers are decimals where a decimal is expected, and never the reverse.
    EXPECT_EQ(value_outcome<double>("600"), "600.0");
    EXPECT_EQ(value_outcome<double>("-7"), "-7.0");
    EXPECT_EQ(value_outcome<double>("2.5e-3"), "0.0025");
    EXPECT_EQ(value_outcome<uint32_t>("2e0"),
              "error: invalid type: floating point `2.0`, expected u32");
    EXPECT_EQ(value_outcome<uint8_t>("255"), "255");
    EXPECT_EQ(value_outcome<int64_t>("9223372036854775808"),
              "error: invalid value: integer `9223372036854775808`, expected i64");
    EXPECT_EQ(text_outcome<uint32_t>("4294967295"), "4294967295");
    EXPECT_EQ(text_outcome<uint32_t>("-0"),
              "error: invalid type: floating point `-0.0`, expected u32 at line 1 column 2");
    // Values built in code hold signed integers for non-negative numbers too.
    EXPECT_EQ(testing::outcome(json::from_value<uint32_t>(nlohmann::json(int64_t{7}))), "7");
}

}  // namespace
}  // namespace tvq

/*
 * Pins down how the multi-panel records are read and written, with exact output and exact error
 * messages. Tables of JSON inputs go through the value readers, which work on a document already
 * parsed by nlohmann, and through the text readers, which work on the raw characters and add a
 * line and column to an error. Successful reads are compared as compact text, so those rows check
 * the writer as well. The last test drives the writers directly, including the functions that add
 * a named member to an object the caller has opened.
 */
#include <string>

#include <gtest/gtest.h>

#include "record_outcome.h"
#include "records/multi_panel.h"

namespace tvq {
namespace {

using testing::OutcomeCase;
using testing::text_outcome;
using testing::value_outcome;

// A layout is chosen by its tag, given as the member `type` or as the first array element. Members
// and elements a variant does not use are dropped: `columns` vanishes from a horizontal layout,
// and ["vertical", 3, 4] reads as plain vertical. The grid variant is strict about its array form,
// and its lengths leave out the tag, so ["grid", 3, 4] has length 2.
TEST(PanelLayoutRecord, BothReaders) {
    struct Case {
        const char* input;
        std::string value;
        std::string text;  // empty: as from a value
    };
    // The columns show when an error is noticed. A bad tag is reported at its closing quote,
    // column 15 of {"type": "Grid"}. A bad `columns` is reported only at the end of the object: in
    // {"type": "grid", "columns": 2.0} the number ends at column 31 and the error names 32, the
    // closing brace.
    const Case cases[] = {
        {R"({"type": "horizontal", "columns": 4})", R"({"type":"horizontal"})", ""},
        {R"({"type": "vertical"})", R"({"type":"vertical"})", ""},
        {R"({"columns": 2, "type": "grid"})", R"({"type":"grid","columns":2})", ""},
        {R"({"type": "grid", "columns": 0, "rows": "x"})", R"({"type":"grid","columns":0})", ""},
        {R"({"type": "Grid"})",
         "error: unknown variant `Grid`, expected one of `horizontal`, `vertical`, `grid`",
         "error: unknown variant `Grid`, expected one of `horizontal`, `vertical`, `grid` at line "
         "1 column 15"},
        {R"({"type": "grid"})", "error: missing field `columns`",
         "error: missing field `columns` at line 1 column 16"},
        {R"({"type": "grid", "columns": 2.0})",
         "error: invalid type: floating point `2.0`, expected u32",
         "error: invalid type: floating point `2.0`, expected u32 at line 1 column 32"},
        {R"({"type": "grid", "columns": -1})", "error: invalid value: integer `-1`, expected u32",
         "error: invalid value: integer `-1`, expected u32 at line 1 column 31"},
        {R"(["grid", 3])", R"({"type":"grid","columns":3})", ""},
        {R"(["grid"])",
         "error: invalid length 0, expected struct variant PanelLayout::Grid with 1 element",
         "error: invalid length 0, expected struct variant PanelLayout::Grid with 1 element at "
         "line 1 column 8"},
        {R"(["grid", 3, 4])", "error: invalid length 2, expected 1 element in sequence",
         "error: invalid length 2, expected 1 element in sequence at line 1 column 14"},
        {R"(["vertical", 3, 4])", R"({"type":"vertical"})", ""},
        {"[]", "error: missing field `type`", "error: missing field `type` at line 1 column 2"},
        {R"("grid")",
         R"(error: invalid type: string "grid", expected internally tagged enum PanelLayout)",
         R"(error: invalid type: string "grid", expected internally tagged enum PanelLayout at line 1 column 6)"},
        {"null", "error: invalid type: unit value, expected internally tagged enum PanelLayout",
         "error: invalid type: unit value, expected internally tagged enum PanelLayout at line 1 "
         "column 4"},
        {R"({"type": ["grid"]})", "error: invalid type: sequence, expected variant identifier",
         "error: invalid type: sequence, expected variant identifier at line 1 column 9"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(value_outcome<PanelLayout>(c.input), c.value) << c.input;
        // An empty `text` stands for the same outcome as `value`, which fits the successes; an
        // error differs between the readers by its position and needs both strings.
        EXPECT_EQ(text_outcome<PanelLayout>(c.input), c.text.empty() ? c.value : c.text) << c.input;
    }
    // Only the text reader can be asked this, since a parsed object no longer holds the repeated
    // key. Column 44 is the closing brace, as for the other errors inside a layout.
    EXPECT_EQ(text_outcome<PanelLayout>(R"({"type": "grid", "columns": 1, "columns": 2})"),
              "error: duplicate field `columns` at line 1 column 44");
}

TEST(MultiPanelRecords, ValueReaders) {
    // Whole numbers are accepted for the millimetre members and come back as 300.0, but an index
    // written 1.0 is refused: a u32 takes integers only. Negative sizes pass, so these readers
    // check types and not ranges. If several members are missing, the first in record order is
    // named, here `layout` before `gapMm`.
    const OutcomeCase configs[] = {
        {R"({"panels": [], "layout": {"type": "horizontal"}, "gapMm": 5})",
         R"({"panels":[],"layout":{"type":"horizontal"},"gapMm":5.0})"},
        {R"({"panels": [{"index": 0, "widthMm": 300, "heightMm": 400}, [7, 1.5, -2]],
             "layout": ["grid", 2], "gapMm": -1.25})",
         R"({"panels":[{"index":0,"widthMm":300.0,"heightMm":400.0},)"
         R"({"index":7,"widthMm":1.5,"heightMm":-2.0}],"layout":{"type":"grid","columns":2},)"
         R"("gapMm":-1.25})"},
        {R"({"panels": []})", "error: missing field `layout`"},
        {R"({"panels": [{"index": 1.0, "widthMm": 1, "heightMm": 1}],
             "layout": {"type": "vertical"}, "gapMm": 0})",
         "error: invalid type: floating point `1.0`, expected u32"},
        {R"({"panels": [{"index": 1, "widthMm": 1}], "layout": {"type": "vertical"}, "gapMm": 0})",
         "error: missing field `heightMm`"},
        {R"({"panels": {}, "layout": {"type": "vertical"}, "gapMm": 0})",
         "error: invalid type: map, expected a sequence"},
        {R"([[], {"type": "vertical"}])",
         "error: invalid length 2, expected struct MultiPanelConfig with 3 elements"},
        {"null", "error: invalid type: unit value, expected struct MultiPanelConfig"},
    };
    for (const auto& c : configs) {
        auto r = json::from_value<MultiPanelConfig>(nlohmann::json::parse(c.input));
        EXPECT_EQ(testing::outcome(r), c.expected) << c.input;
    }

    // These records have no tag, so a length counts all elements: [0, 1, 2, 3] has length 4 where
    // 5 are expected.
    const OutcomeCase rects[] = {
        {"[[0, 1, 2, 3, 4]]", R"([{"index":0,"x":1.0,"y":2.0,"width":3.0,"height":4.0}])"},
        {"[[0, 1, 2, 3]]",
         "error: invalid length 4, expected struct PanelSourceRect with 5 elements"},
        {R"([{"index": 2, "x": 0.5, "y": -1, "width": 0, "height": 1e3}])",
         R"([{"index":2,"x":0.5,"y":-1.0,"width":0.0,"height":1000.0}])"},
        {"[]", "[]"},
        {"{}", "error: invalid type: map, expected a sequence"},
    };
    for (const auto& c : rects) {
        auto r = json::from_value<std::vector<PanelSourceRect>>(nlohmann::json::parse(c.input));
        EXPECT_EQ(testing::outcome(r), c.expected) << c.input;
    }

    // Null is the one way to get an empty optional. An incomplete object or array is an error and
    // does not turn into null.
    const OutcomeCase arrangements[] = {
        {"null", "null"},
        {R"({"rects": [], "groupX": 0, "groupY": 0, "groupWidth": 10, "groupHeight": 5})",
         R"({"rects":[],"groupX":0.0,"groupY":0.0,"groupWidth":10.0,"groupHeight":5.0})"},
        {R"({"rects": []})", "error: missing field `groupX`"},
        {R"([[], 1, 2, 3])",
         "error: invalid length 4, expected struct PanelArrangement with 5 elements"},
    };
    for (const auto& c : arrangements) {
        auto r = json::from_value<std::optional<PanelArrangement>>(nlohmann::json::parse(c.input));
        EXPECT_EQ(testing::outcome(r), c.expected) << c.input;
    }

    auto defs =
        json::from_value<std::vector<PanelDefinition>>(nlohmann::json::parse(R"([[1, 2, 3]])"));
    ASSERT_TRUE(defs.ok());
    // The array form fills the members in the order index, width, height.
    EXPECT_EQ(defs->at(0), (PanelDefinition{1, 2.0, 3.0}));
    EXPECT_EQ(
        testing::outcome(json::from_value<PanelLayout>(nlohmann::json::parse(R"(["grid", 3])"))),
        R"({"type":"grid","columns":3})");
}

// Runs json::read on a reader the test makes itself. It gives bare messages with their position,
// without the "error: " that the outcome helpers add.
TEST(MultiPanelRecords, TextReaders) {
    json::TextReader null_config("null");
    auto absent = json::read<std::optional<MultiPanelConfig>>(null_config);
    ASSERT_TRUE(absent.ok());
    EXPECT_FALSE(absent->has_value());

    // The leading space checks that whitespace before null is skipped.
    json::TextReader null_arrangement(" null");
    auto none = json::read<std::optional<PanelArrangement>>(null_arrangement);
    ASSERT_TRUE(none.ok());
    EXPECT_FALSE(none->has_value());

    json::TextReader dup(
        R"({"panels": [], "panels": [], "layout": {"type": "vertical"}, "gapMm": 1})");
    auto refused = json::read<std::optional<MultiPanelConfig>>(dup);
    ASSERT_FALSE(refused.ok());
    // Column 23 is the closing quote of the second "panels", so a repeated member of this record
    // is refused at its key, before its value is read. The grid layout above reports a repeated
    // `columns` only at the end of its object.
    EXPECT_EQ(refused.error(), "duplicate field `panels` at line 1 column 23");

    json::TextReader rects(R"([{"index": 1, "x": 1, "y": 2, "width": 3, "height": 4}])");
    auto read = json::read<std::vector<PanelSourceRect>>(rects);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read->at(0), (PanelSourceRect{1, 1, 2, 3, 4}));

    // One short element fails the whole list. Column 18 is the bracket that closes [4, 5], the
    // point where the third number turns out to be missing.
    json::TextReader defs("[[1, 2, 3], [4, 5]]");
    auto short_def = json::read<std::vector<PanelDefinition>>(defs);
    ASSERT_FALSE(short_def.ok());
    EXPECT_EQ(
        short_def.error(),
        "invalid length 2, expected struct PanelDefinition with 3 elements at line 1 column 18");

    json::TextReader layout(R"({"type": "grid", "columns": 3})");
    EXPECT_EQ(testing::outcome(json::read<PanelLayout>(layout)), R"({"type":"grid","columns":3})");
}

TEST(MultiPanelRecords, Writers) {
    // Whole doubles must keep their ".0" in the output, while 3.5 stays as it is.
    PanelArrangement empty{{}, 1, 2, 3.5, 4};
    json::Writer compact;
    ASSERT_TRUE(serialize_panel_arrangement(compact, empty).ok());
    EXPECT_EQ(compact.text(),
              R"({"rects":[],"groupX":1.0,"groupY":2.0,"groupWidth":3.5,"groupHeight":4.0})");

    // The 4 columns are set on a horizontal layout on purpose; the expected text must not show
    // them.
    MultiPanelConfig config{{{0, 300, 400}}, {PanelLayout::Kind::Horizontal, 4}, 5};
    json::Writer pretty(json::Style::Pretty);
    // The two field functions write a key and its value into an object that is already open, so
    // the test has to begin and end that object itself. An absent arrangement is written as null
    // and not left out.
    pretty.begin_object();
    ASSERT_TRUE(write_multi_panel_field(pretty, config).ok());
    ASSERT_TRUE(write_panel_arrangement_field(pretty, std::nullopt).ok());
    pretty.end_object();
    EXPECT_EQ(pretty.text(), R"({
  "multiPanel": {
    "panels": [
      {
        "index": 0,
        "widthMm": 300.0,
        "heightMm": 400.0
      }
    ],
    "layout": {
      "type": "horizontal"
    },
    "gapMm": 5.0
  },
  "panelArrangement": null
})");

    // An empty list stays "[]" on one line even in the pretty style.
    MultiPanelConfig no_panels{{}, {PanelLayout::Kind::Grid, 2}, 0};
    EXPECT_EQ(json::to_pretty(no_panels), R"({
  "panels": [],
  "layout": {
    "type": "grid",
    "columns": 2
  },
  "gapMm": 0.0
})");
}

}  // namespace
}  // namespace tvq

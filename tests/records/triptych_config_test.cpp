/*
 * Checks how a triptych record and its mode are read from JSON, as a parsed value and as raw text.
 * Each case pairs an input with the record written back out or with the exact error text, which
 * pins both the accepted shapes and the wording of refusals.
 */
#include <gtest/gtest.h>

#include "record_outcome.h"
#include "records/triptych_config.h"

namespace tvq {
namespace {

using testing::OutcomeCase;
using testing::value_outcome;

// Shared by the first three cases, whatever the input's key order or shape. The whole numbers 30
// and 0 come back as 30.0 and 0.0 because those fields are floating point; panelCount stays an
// integer.
constexpr const char* kThree =
    R"({"panelCount":3,"gapMm":30.0,"offsetsMm":[0.0,-2.5],"mode":"equal"})";

TEST(TriptychConfigRecord, ValueReader) {
    // An array is read by position and needs all 4 elements, while an object may carry unknown
    // keys, which are dropped. The reader checks types, not plausible amounts: 9 panels with no
    // offsets pass, but -1 does not fit an unsigned count.
    const OutcomeCase cases[] = {
        {R"({"panelCount": 3, "gapMm": 30, "offsetsMm": [0, -2.5], "mode": "equal"})", kThree},
        {R"([3, 30, [0, -2.5], "equal"])", kThree},
        {R"({"mode": "equal", "offsetsMm": [0, -2.5], "gapMm": 30, "panelCount": 3, "x": 1})",
         kThree},
        {R"({"panelCount": 9, "gapMm": 0, "offsetsMm": [], "mode": {"custom": null}})",
         R"({"panelCount":9,"gapMm":0.0,"offsetsMm":[],"mode":"custom"})"},
        {R"({"panelCount": 3, "gapMm": 30, "offsetsMm": []})", "error: missing field `mode`"},
        {R"({"gapMm": 30, "offsetsMm": [], "mode": "equal"})", "error: missing field `panelCount`"},
        {R"({"panelCount": 3, "gapMm": 30, "mode": "equal"})", "error: missing field `offsetsMm`"},
        {R"({"panelCount": -1, "gapMm": 30, "offsetsMm": [], "mode": "equal"})",
         "error: invalid value: integer `-1`, expected u32"},
        {R"({"panelCount": 3, "gapMm": 30, "offsetsMm": [null], "mode": "equal"})",
         "error: invalid type: unit value, expected f64"},
        {R"({"panelCount": 3, "gapMm": 30, "offsetsMm": [], "mode": "Equal"})",
         "error: unknown variant `Equal`, expected `equal` or `custom`"},
        {R"([3, 30, []])",
         "error: invalid length 3, expected struct TriptychConfig with 4 elements"},
        {"null", "error: invalid type: unit value, expected struct TriptychConfig"},
        {R"("triptych")",
         R"(error: invalid type: string "triptych", expected struct TriptychConfig)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(value_outcome<TriptychConfig>(c.input), c.expected) << c.input;
}

TEST(TriptychConfigRecord, TextReaderRefusesRepeatedKeys) {
    // Only the text reader can see this, as a parsed object holds each key once. Column 30 is the
    // closing quote of the second "panelCount".
    EXPECT_EQ(
        testing::text_outcome<TriptychConfig>(
            R"({"panelCount": 3, "panelCount": 4, "gapMm": 0, "offsetsMm": [], "mode": "equal"})"),
        "error: duplicate field `panelCount` at line 1 column 30");
}

TEST(TriptychModeReader, StringOrSingleKeyObject) {
    EXPECT_EQ(
        testing::outcome(json::from_value<TriptychMode>(nlohmann::json::parse(R"("custom")"))),
        R"("custom")");
    // The object form names the variant by its key, with null as the payload, and is written back
    // as the plain string.
    EXPECT_EQ(testing::outcome(
                  json::from_value<TriptychMode>(nlohmann::json::parse(R"({"equal": null})"))),
              R"("equal")");
    EXPECT_EQ(testing::outcome(json::from_value<TriptychMode>(nlohmann::json::parse(R"("free")"))),
              "error: unknown variant `free`, expected `equal` or `custom`");
}

}  // namespace
}  // namespace tvq

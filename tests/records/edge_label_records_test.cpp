#include <string>

#include <gtest/gtest.h>

#include "record_outcome.h"
#include "records/edge_label_config.h"

namespace tvq {
namespace {

using testing::text_outcome;
using testing::value_outcome;

const std::string kFields =
    "expected one of `fileName`, `date`, `format`, `dpiInfo`, `photographer`, `customText`, "
    "`panelDiagram`";

// A complete record with one member replaced (or removed when `value` is empty).
std::string label_with(const std::string& key, const std::string& value) {
    const std::pair<std::string, std::string> members[] = {
        {"enabled", "true"},
        {"fields", R"(["fileName"])"},
        {"position", R"("top")"},
        {"alignment", R"("center")"},
        {"fontColor", R"({"type": "autoContrast"})"},
        {"customText", R"("Hallo")"},
        {"photographerName", R"("Ann")"},
    };
    std::string out = "{";
    for (const auto& [k, v] : members) {
        std::string val = k == key ? value : v;
        if (val.empty()) continue;
        if (out.size() > 1) out += ", ";
        out += "\"" + k + "\": " + val;
    }
    return out + "}";
}

std::string compact_with(const std::string& key, const std::string& value) {
    const std::pair<std::string, std::string> members[] = {
        {"enabled", "true"},
        {"fields", R"(["fileName"])"},
        {"position", R"("top")"},
        {"alignment", R"("center")"},
        {"fontColor", R"({"type":"autoContrast"})"},
        {"customText", R"("Hallo")"},
        {"photographerName", R"("Ann")"},
    };
    std::string out = "{";
    for (const auto& [k, v] : members) {
        if (out.size() > 1) out += ",";
        out += "\"" + k + "\":" + (k == key ? value : v);
    }
    return out + "}";
}

TEST(EdgeLabelRecord, ValueReader) {
    struct Case {
        std::string input;
        std::string expected;
    };
    const Case cases[] = {
        {label_with("", ""), compact_with("", "")},
        {label_with("photographerName", ""), "error: missing field `photographerName`"},
        {label_with("enabled", ""), "error: missing field `enabled`"},
        // A wrong position is reported before the missing `enabled`.
        {R"({"position": "middle", "fields": []})",
         "error: unknown variant `middle`, expected one of `top`, `bottom`, `left`, `right`"},
        {label_with("fields", "[]"), compact_with("fields", "[]")},
        {label_with("fields", R"(["date", "date"])"), compact_with("fields", R"(["date","date"])")},
        {label_with("fields", R"(["fileName", {"date": null}])"),
         compact_with("fields", R"(["fileName","date"])")},
        {label_with("fields",
                    R"(["panelDiagram", "dpiInfo", "photographer", "customText", "format"])"),
         compact_with("fields",
                      R"(["panelDiagram","dpiInfo","photographer","customText","format"])")},
        {label_with("fields", R"(["Date"])"), "error: unknown variant `Date`, " + kFields},
        {label_with("fields", R"([{}])"),
         "error: invalid value: map, expected map with a single key"},
        {label_with("fields", R"([{"date": null, "format": null}])"),
         "error: invalid value: map, expected map with a single key"},
        {label_with("fields", R"([{"date": 0}])"),
         "error: invalid type: integer `0`, expected unit"},
        {label_with("fields", "[3]"), "error: invalid type: integer `3`, expected string or map"},
        {label_with("fields", R"("fileName")"),
         R"(error: invalid type: string "fileName", expected a sequence)"},
        {label_with("position", R"("middle")"),
         "error: unknown variant `middle`, expected one of `top`, `bottom`, `left`, `right`"},
        {label_with("position", R"({"left": null})"), compact_with("position", R"("left")")},
        {label_with("alignment", R"("centre")"),
         "error: unknown variant `centre`, expected one of `left`, `center`, `right`"},
        {label_with("alignment", R"("right")"), compact_with("alignment", R"("right")")},
        {label_with("fontColor", R"({"type": "custom", "color": [0, 0, 0]})"),
         compact_with("fontColor", R"({"type":"custom","color":[0,0,0]})")},
        {label_with("fontColor", R"({"color": [10, 20, 30], "type": "custom"})"),
         compact_with("fontColor", R"({"type":"custom","color":[10,20,30]})")},
        {label_with("fontColor", R"({"type": "custom"})"), "error: missing field `color`"},
        {label_with("fontColor", R"({"type": "custom", "color": [0, 0, 256]})"),
         "error: invalid value: integer `256`, expected u8"},
        {label_with("fontColor", R"({"type": "custom", "color": [0, 0, 0, 0]})"),
         "error: invalid length 4, expected 3 elements in sequence"},
        {label_with("fontColor", R"({"type": "custom", "color": [0, 0]})"),
         "error: invalid length 2, expected an array of length 3"},
        {label_with("fontColor", R"({"type": "custom", "color": "black"})"),
         R"(error: invalid type: string "black", expected an array of length 3)"},
        {label_with("fontColor", R"({"type": "custom", "color": [0, 0, "0"]})"),
         R"(error: invalid type: string "0", expected u8)"},
        {label_with("fontColor", R"({"type": "autoContrast", "color": [1, 2, 3]})"),
         compact_with("fontColor", R"({"type":"autoContrast"})")},
        {label_with("fontColor", R"({"type": "auto"})"),
         "error: unknown variant `auto`, expected `autoContrast` or `custom`"},
        {label_with("fontColor", R"("autoContrast")"),
         R"(error: invalid type: string "autoContrast", expected internally tagged enum FontColorMode)"},
        {label_with("fontColor", R"(["custom", [1, 2, 3]])"),
         compact_with("fontColor", R"({"type":"custom","color":[1,2,3]})")},
        {label_with("fontColor", R"(["custom"])"),
         "error: invalid length 0, expected struct variant FontColorMode::Custom with 1 element"},
        {label_with("customText", "5"), "error: invalid type: integer `5`, expected a string"},
        {label_with("customText", R"("")"), compact_with("customText", R"("")")},
        {R"([false, [], "bottom", "left", {"type": "autoContrast"}, "", ""])",
         R"({"enabled":false,"fields":[],"position":"bottom","alignment":"left",)"
         R"("fontColor":{"type":"autoContrast"},"customText":"","photographerName":""})"},
        {R"([false, [], "bottom", "left", {"type": "autoContrast"}, ""])",
         "error: invalid length 6, expected struct EdgeLabelConfig with 7 elements"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(value_outcome<EdgeLabelConfig>(c.input), c.expected) << c.input;
}

TEST(EdgeLabelRecord, TextReader) {
    struct Case {
        std::string input;
        std::string expected;
    };
    const Case cases[] = {
        {label_with("", ""), compact_with("", "")},
        {R"({"enabled": true, "enabled": false})",
         "error: duplicate field `enabled` at line 1 column 27"},
        // Text order: the missing `enabled` is only reported after every entry read.
        {R"({"position": "middle"})",
         "error: unknown variant `middle`, expected one of `top`, `bottom`, `left`, `right` at "
         "line 1 column 21"},
        {label_with("fields", R"(["fileName", {"date": null}])"),
         compact_with("fields", R"(["fileName","date"])")},
        {R"({"fields": [3]})", "error: expected value at line 1 column 13"},
        {R"({"fields": [{}]})",
         "error: invalid value: map, expected map with a single key at line 1 column 14"},
        {R"({"fields": [{"date": null, "format": null}]})",
         "error: invalid value: map, expected map with a single key at line 1 column 42"},
        {R"({"fields": [{"date": 0}]})",
         "error: invalid type: integer `0`, expected unit at line 1 column 23"},
        {R"({"fields": [{"Date": null}]})",
         "error: unknown variant `Date`, " + kFields + " at line 1 column 26"},
        {R"({"fontColor": {"type": "custom", "color": [0, 0, 0, 0]}})",
         "error: invalid length 4, expected 3 elements in sequence at line 1 column 55"},
        {R"({"fontColor": {"type": "custom", "color": [1, 2, 3], "color": [1, 2, 3]}})",
         "error: duplicate field `color` at line 1 column 72"},
        {R"({"fontColor": {"type": "custom", "type": "custom"}})",
         "error: duplicate field `type` at line 1 column 39"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text_outcome<EdgeLabelConfig>(c.input), c.expected) << c.input;
}

TEST(EdgeLabelRecord, DefaultRecordAndItsCompactMember) {
    const EdgeLabelConfig d = default_edge_label_config();
    EXPECT_FALSE(d.enabled);
    json::Writer w;
    w.begin_object();
    w.member("edgeLabelConfig", d);
    w.end_object();
    EXPECT_EQ(w.text(),
              R"({"edgeLabelConfig":{"enabled":false,"fields":["fileName","format","date"],)"
              R"("position":"bottom","alignment":"left","fontColor":{"type":"autoContrast"},)"
              R"("customText":"","photographerName":""}})");
}

TEST(EdgeLabelRecord, InnerReaders) {
    auto fields = json::from_value<std::vector<EdgeLabelField>>(
        nlohmann::json::parse(R"(["date", {"format": null}])"));
    ASSERT_TRUE(fields.ok());
    EXPECT_EQ(fields.value(),
              (std::vector<EdgeLabelField>{EdgeLabelField::Date, EdgeLabelField::Format}));
    json::TextReader in(R"({"type": "custom", "color": [1, 2, 3]} rest)");
    auto mode = json::read<FontColorMode>(in);
    ASSERT_TRUE(mode.ok()) << mode.error();
    EXPECT_EQ(mode->kind, FontColorMode::Kind::Custom);
    EXPECT_EQ(mode->color, (json::Rgb{1, 2, 3}));
    EXPECT_EQ(in.offset(), 38u);  // behind the value, before " rest"
}

}  // namespace
}  // namespace tvq

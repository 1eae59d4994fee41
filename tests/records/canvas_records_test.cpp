/*
 * Tables of JSON inputs pin down how the canvas, wrap, marker, crop and export format records are
 * read and which message a bad input gives. A row's result becomes one string, either the record
 * written back as compact JSON or a line starting with "error: ", so a single comparison covers
 * success and failure. The value path starts from a parsed document, where keys are sorted and
 * unique, while the text path meets keys as written and adds a line and column. The two therefore
 * differ on order, repeats and surplus elements, and the tables hold those differences in place.
 */
#include <gtest/gtest.h>

#include "record_outcome.h"
#include "records/canvas_config.h"
#include "records/crop_rect.h"
#include "records/export_config.h"
#include "records/marker_config.h"

namespace tvq {
namespace {

using testing::OutcomeCase;
using testing::text_outcome;
using testing::value_outcome;

// Expected output rather than input: members stand in the writer's order and the f64 fields carry
// a decimal point, so an input of 600 comes back as 600.0 while the u32 outputDpi stays 300. The
// string is 137 characters long, and the text test below depends on that length.
constexpr const char* kCanvas =
    R"({"widthMm":600.0,"heightMm":400.0,"frameDepthMm":25.0,"overlapMm":3.0,)"
    R"("backMarginMm":25.0,"wrapMethod":{"type":"mirror"},"outputDpi":300})";

// A record can be given as an object or as an array in field order, and both must yield the same
// result. Unknown keys are ignored, which is why a misspelt "WidthMm" shows up as a missing
// `widthMm` and not as an unknown key. Negative and zero sizes pass, since the reader checks types
// and integer ranges but not whether a size makes sense.
TEST(CanvasConfigRecord, ValueReader) {
    // For outputDpi the number's spelling matters: 300.0 and 3e2 are whole but parse as floating
    // point, so they are refused. 4294967296 is one above the largest u32 and is still an integer,
    // giving "invalid value"; 18446744073709551616 no longer fits 64 bits, is parsed as floating
    // point and so gives "invalid type" instead.
    const OutcomeCase cases[] = {
        {R"({"widthMm":600,"heightMm":400,"frameDepthMm":25,"overlapMm":3,"backMarginMm":25,
            "wrapMethod":{"type":"mirror"},"outputDpi":300})",
         kCanvas},
        {R"([600, 400, 25, 3, 25, {"type": "mirror"}, 300])", kCanvas},
        {R"({"widthMm":600,"heightMm":400,"frameDepthMm":25,"overlapMm":3,"backMarginMm":25,
            "wrapMethod":{"type":"mirror"},"outputDpi":300,"unit":"mm","x":[{}]})",
         kCanvas},
        {R"([600, 400, 25, 3, 25, {"type": "mirror"}])",
         "error: invalid length 6, expected struct CanvasConfig with 7 elements"},
        {R"([600, 400, 25, 3, 25, {"type": "mirror"}, 300, 1])",
         "error: invalid length 8, expected fewer elements in array"},
        {"{}", "error: missing field `widthMm`"},
        {R"({"outputDpi": "300"})", R"(error: invalid type: string "300", expected u32)"},
        {R"({"outputDpi": 300.0})", "error: invalid type: floating point `300.0`, expected u32"},
        {R"({"outputDpi": 3e2})", "error: invalid type: floating point `300.0`, expected u32"},
        {R"({"outputDpi": -1})", "error: invalid value: integer `-1`, expected u32"},
        {R"({"outputDpi": 4294967296})",
         "error: invalid value: integer `4294967296`, expected u32"},
        {R"({"outputDpi": 18446744073709551616})",
         "error: invalid type: floating point `18446744073709552000.0`, expected u32"},
        {R"({"WidthMm":600,"heightMm":400,"frameDepthMm":25,"overlapMm":3,"backMarginMm":25,
            "wrapMethod":{"type":"mirror"},"outputDpi":300})",
         "error: missing field `widthMm`"},
        {R"({"widthMm": null})", "error: invalid type: unit value, expected f64"},
        {R"({"widthMm": true})", "error: invalid type: boolean `true`, expected f64"},
        // The first wrong value in key byte order decides, before any missing key.
        {R"({"widthMm": "a", "backMarginMm": []})", "error: invalid type: sequence, expected f64"},
        {R"({"wrapMethod": {"type": "mirror"}, "heightMm": {}})",
         "error: invalid type: map, expected f64"},
        {R"({"widthMm":-600,"heightMm":0,"frameDepthMm":-1e-3,"overlapMm":0,"backMarginMm":0,
            "wrapMethod":{"type":"solidColor","color":"red"},"outputDpi":0})",
         R"({"widthMm":-600.0,"heightMm":0.0,"frameDepthMm":-0.001,"overlapMm":0.0,)"
         R"("backMarginMm":0.0,"wrapMethod":{"type":"solidColor","color":"red"},"outputDpi":0})"},
        {"null", "error: invalid type: unit value, expected struct CanvasConfig"},
        {R"("canvas")", R"(error: invalid type: string "canvas", expected struct CanvasConfig)"},
        {"7", "error: invalid type: integer `7`, expected struct CanvasConfig"},
    };
    // The input is appended to the failure message because the rows have no names; EXPECT_EQ lets
    // the remaining rows run after a mismatch.
    for (const auto& c : cases)
        EXPECT_EQ(value_outcome<CanvasConfig>(c.input), c.expected) << c.input;
}

TEST(CanvasConfigRecord, TextReader) {
    // A surplus array element is reported at the element itself, as trailing characters, where the
    // value reader counts the whole array and says length 8. A repeated known key fails at the
    // closing quote of its second occurrence, yet the repeated unknown "unit" passes. Empty input
    // gives column 0, a byte order mark is not skipped, and "{} x" reports the missing field
    // before anything is said about the x.
    const OutcomeCase cases[] = {
        {R"({"widthMm":600,"heightMm":400,"frameDepthMm":25,"overlapMm":3,"backMarginMm":25,
            "wrapMethod":{"type":"mirror"},"outputDpi":300})",
         kCanvas},
        {R"([600, 400, 25, 3, 25, {"type": "mirror"}, 300])", kCanvas},
        {"{\n  \"widthMm\": 600,\n  \"widthMm\": 600\n}",
         "error: duplicate field `widthMm` at line 3 column 11"},
        {"{}", "error: missing field `widthMm` at line 1 column 2"},
        {"{\n}", "error: missing field `widthMm` at line 2 column 1"},
        {R"({"outputDpi": 300.0})",
         "error: invalid type: floating point `300.0`, expected u32 at line 1 column 19"},
        {R"([600, 400, 25, 3, 25, {"type": "mirror"}, 300, 1])",
         "error: trailing characters at line 1 column 48"},
        {R"([600, 400, 25, 3, 25, {"type": "mirror"}, 300,])",
         "error: trailing comma at line 1 column 47"},
        {R"([600, 400])",
         "error: invalid length 2, expected struct CanvasConfig with 7 elements at line 1 column "
         "10"},
        // Unknown keys are skipped, but their text must be JSON.
        {R"({"unit": [1, {"a": tru}], "widthMm": 1})", "error: expected ident at line 1 column 23"},
        {R"({"unit": 1, "unit": 2, "widthMm": "x"})",
         R"(error: invalid type: string "x", expected f64 at line 1 column 37)"},
        // Entries are read in text order: the first wrong value in the text decides.
        {R"({"outputDpi": -1, "heightMm": "a"})",
         "error: invalid value: integer `-1`, expected u32 at line 1 column 16"},
        {"{\"widthMm\": 1,}", "error: trailing comma at line 1 column 15"},
        {"{\"widthMm\" 1}", "error: expected `:` at line 1 column 12"},
        {"{\"widthMm\": 1", "error: EOF while parsing an object at line 1 column 13"},
        {"{widthMm: 1}", "error: key must be a string at line 1 column 2"},
        {"\xEF\xBB\xBF{}", "error: expected value at line 1 column 1"},
        {"", "error: EOF while parsing a value at line 1 column 0"},
        {"{} x", "error: missing field `widthMm` at line 1 column 2"},
    };
    // Compared with the value test, the same record is read straight from the characters, with no
    // parsed document in between that could sort or merge keys.
    for (const auto& c : cases)
        EXPECT_EQ(text_outcome<CanvasConfig>(c.input), c.expected) << c.input;

    // The whole-document reader refuses what follows a complete value.
    EXPECT_EQ(testing::outcome(json::from_text<CanvasConfig>(std::string(kCanvas) + " x")),
              "error: trailing characters at line 1 column 139");
    // Whitespace after the value, line breaks and tabs included, is accepted. In the check before
    // this one the space is column 138 and the x column 139, so changing the length of kCanvas
    // means changing that number too.
    EXPECT_EQ(testing::outcome(json::from_text<CanvasConfig>(std::string(kCanvas) + " \n\t")),
              kCanvas);
}

// The variant is chosen by the `type` member wherever it stands in the object, or by the first
// element of an array. Variants without data ignore whatever else is supplied, so "stretch" with a
// numeric color and "mirror" with three extra elements both succeed. Only solidColor looks at its
// content.
TEST(WrapMethodRecord, BothReaders) {
    // The list is shared because an unknown name must report the accepted names in this exact
    // order in both readers; the text reader only appends a position.
    const std::string one_of =
        "expected one of `mirror`, `solidColor`, `stretch`, `averageColor`, `imageWrap`";
    struct Case {
        const char* input;
        std::string value;
        std::string text;  // empty: as from a value
    };
    // Text positions tell when a problem is found. An unknown tag fails at the tag, so "Mirror"
    // ends at column 17, but a bad color is reported at the end of the object: 255 ends at column
    // 35 and the error says 36. In array form the lengths leave out the tag, so ["solidColor"] has
    // length 0 and three colors after the tag give length 3.
    const Case cases[] = {
        {R"({"type": "mirror"})", R"({"type":"mirror"})", ""},
        {R"({"type": "stretch", "color": 5})", R"({"type":"stretch"})", ""},
        {R"({"type": "averageColor"})", R"({"type":"averageColor"})", ""},
        {R"({"type": "imageWrap"})", R"({"type":"imageWrap"})", ""},
        {R"({"color": "#ffffff", "type": "solidColor"})",
         R"({"type":"solidColor","color":"#ffffff"})", ""},
        {R"({"type": "mirror", "color": "#ffffff"})", R"({"type":"mirror"})", ""},
        {R"({"type": "Mirror"})", "error: unknown variant `Mirror`, " + one_of,
         "error: unknown variant `Mirror`, " + one_of + " at line 1 column 17"},
        {R"("mirror")",
         R"(error: invalid type: string "mirror", expected internally tagged enum WrapMethod)",
         R"(error: invalid type: string "mirror", expected internally tagged enum WrapMethod at line 1 column 8)"},
        {"null", "error: invalid type: unit value, expected internally tagged enum WrapMethod",
         "error: invalid type: unit value, expected internally tagged enum WrapMethod at line 1 "
         "column 4"},
        {"{}", "error: missing field `type`", "error: missing field `type` at line 1 column 2"},
        {R"({"type": 1})", "error: invalid type: integer `1`, expected variant identifier",
         "error: invalid type: integer `1`, expected variant identifier at line 1 column 10"},
        {R"({"type": "solidColor"})", "error: missing field `color`",
         "error: missing field `color` at line 1 column 22"},
        {R"({"type": "solidColor", "color": 255})",
         "error: invalid type: integer `255`, expected a string",
         "error: invalid type: integer `255`, expected a string at line 1 column 36"},
        {R"(["solidColor", "#000000"])", R"({"type":"solidColor","color":"#000000"})", ""},
        {R"(["mirror", 1, 2, 3])", R"({"type":"mirror"})", ""},
        {"[]", "error: missing field `type`", "error: missing field `type` at line 1 column 2"},
        {R"(["solidColor"])",
         "error: invalid length 0, expected struct variant WrapMethod::SolidColor with 1 element",
         "error: invalid length 0, expected struct variant WrapMethod::SolidColor with 1 element "
         "at line 1 column 14"},
        {R"(["solidColor", "#1", "#2", "#3"])",
         "error: invalid length 3, expected 1 element in sequence",
         "error: invalid length 3, expected 1 element in sequence at line 1 column 32"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(value_outcome<WrapMethod>(c.input), c.value) << c.input;
        // An empty `text` means the text reader must produce exactly what the value reader does.
        // Rows that fail need both strings, because the text message ends with a position.
        EXPECT_EQ(text_outcome<WrapMethod>(c.input), c.text.empty() ? c.value : c.text) << c.input;
    }
}

// This is the one place where the same input succeeds through one reader and fails through the
// other.
TEST(WrapMethodRecord, RepeatedTagsOnlyFailInText) {
    // A parsed value holds a key once (the last one); text refuses the repeat.
    EXPECT_EQ(value_outcome<WrapMethod>(R"({"type": "mirror", "type": "stretch"})"),
              R"({"type":"stretch"})");
    // The second `type` is caught at its own key, whose closing quote is column 25.
    EXPECT_EQ(text_outcome<WrapMethod>(R"({"type": "mirror", "type": "stretch"})"),
              "error: duplicate field `type` at line 1 column 25");
    // A repeated color is reported later than a repeated tag: the second "color" key ends at
    // column 45, but the error carries column 52, the closing brace.
    EXPECT_EQ(text_outcome<WrapMethod>(R"({"type": "solidColor", "color": "#1", "color": "#2"})"),
              "error: duplicate field `color` at line 1 column 52");
}

// The field writer emits the key together with the nested object, so the caller must have an
// object open and must close it afterwards.
TEST(WrapMethodRecord, MemberWriters) {
    json::Writer compact;
    compact.begin_object();
    compact.member("widthMm", 1.0);
    // An earlier member is written first to show that the separating comma is placed correctly.
    // The assertion stops the test if writing fails, since comparing a half-written text would say
    // nothing useful.
    ASSERT_TRUE(write_wrap_method_field(compact, WrapMethod::solid_color("#ffffff")).ok());
    compact.end_object();
    EXPECT_EQ(compact.text(),
              R"({"widthMm":1.0,"wrapMethod":{"type":"solidColor","color":"#ffffff"}})");

    // In pretty style the nested object has to pick up the writer's current depth, giving two
    // spaces for the key and four for its content.
    json::Writer pretty(json::Style::Pretty);
    pretty.begin_object();
    ASSERT_TRUE(write_wrap_method_field(pretty, WrapMethod::image_wrap()).ok());
    pretty.end_object();
    EXPECT_EQ(pretty.text(), "{\n  \"wrapMethod\": {\n    \"type\": \"imageWrap\"\n  }\n}");
    EXPECT_EQ(wrap_method_text(WrapMethod::Kind::AverageColor), "averageColor");
}

// The last three flags are false here, which is also what they become when an input leaves them
// out; several rows below rely on this.
constexpr const char* kMarkers =
    R"({"showCutLines":true,"showFoldLines":false,"showStapleMarks":true,"stapleSpacingMm":50.0,)"
    R"("lineColor":[91,156,245],"lineWidth":0.5,"showImageBorder":false,"showHangingPoints":false,)"
    R"("showPrintDirection":false})";

// The three trailing flags are optional and default to false, in an object by leaving out the key
// and in an array by stopping after six elements. Five elements are too few, because lineWidth has
// no default. An explicit null is not the same as an absent key and is refused as a non-boolean.
TEST(MarkerConfigRecord, ValueReader) {
    // lineColor is left out on purpose, so each row can add its own and with("") can show the
    // missing field error.
    const std::string base =
        R"("showCutLines":true,"showFoldLines":false,"showStapleMarks":true,"stapleSpacingMm":50,"lineWidth":0.5)";
    // Any extra text must begin with a comma, because it is pasted directly behind the last member
    // of `base`.
    auto with = [&](const std::string& extra) { return "{" + base + extra + "}"; };
    struct Case {
        std::string input;
        std::string expected;
    };
    // Color elements are checked as u8 one at a time, so 256 and -1 are out of range while 1.5 is
    // the wrong type. The array must hold exactly three of them.
    const Case cases[] = {
        {with(R"(,"lineColor":[91,156,245])"), kMarkers},
        {with(
             R"(,"lineColor":[91,156,245],"showImageBorder":true,"showHangingPoints":true,"showPrintDirection":true)"),
         R"({"showCutLines":true,"showFoldLines":false,"showStapleMarks":true,"stapleSpacingMm":50.0,)"
         R"("lineColor":[91,156,245],"lineWidth":0.5,"showImageBorder":true,"showHangingPoints":true,)"
         R"("showPrintDirection":true})"},
        {with(R"(,"lineColor":[91,156,245],"showImageBorder":null)"),
         "error: invalid type: unit value, expected a boolean"},
        {with(R"(,"lineColor":[91,156])"),
         "error: invalid length 2, expected an array of length 3"},
        {with(R"(,"lineColor":[91,156,245,0])"),
         "error: invalid length 4, expected fewer elements in array"},
        {with(R"(,"lineColor":[256,0,0])"), "error: invalid value: integer `256`, expected u8"},
        {with(R"(,"lineColor":[-1,0,0])"), "error: invalid value: integer `-1`, expected u8"},
        {with(R"(,"lineColor":[1.5,0,0])"),
         "error: invalid type: floating point `1.5`, expected u8"},
        {with(R"(,"lineColor":[0,"0",0])"), R"(error: invalid type: string "0", expected u8)"},
        {with(R"(,"lineColor":"#ffffff")"),
         R"(error: invalid type: string "#ffffff", expected an array of length 3)"},
        {with(""), "error: missing field `lineColor`"},
        {R"([true, false, true, 50, [91, 156, 245], 0.5])", kMarkers},
        {R"([true, false, true, 50, [91, 156, 245]])",
         "error: invalid length 5, expected struct MarkerConfig with 9 elements"},
        {R"({"showCutLines": 0})", "error: invalid type: integer `0`, expected a boolean"},
        {R"({"showCutLines": "true"})",
         R"(error: invalid type: string "true", expected a boolean)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(value_outcome<MarkerConfig>(c.input), c.expected) << c.input;
}

// Both lineColor inputs here also lack required keys, but the bad array is met first and decides
// the message. With four elements the error points at the fourth, in column 25; with two it points
// at the closing bracket, in column 20.
TEST(MarkerConfigRecord, TextReaderDiffersOnSurplusColours) {
    EXPECT_EQ(text_outcome<MarkerConfig>(R"({"lineColor": [1, 2, 3, 4]})"),
              "error: trailing characters at line 1 column 25");
    EXPECT_EQ(text_outcome<MarkerConfig>(R"({"lineColor": [1, 2]})"),
              "error: invalid length 2, expected an array of length 3 at line 1 column 20");
    EXPECT_EQ(text_outcome<MarkerConfig>(R"([true, false, true, 50, [91, 156, 245], 0.5])"),
              kMarkers);
}

// Coordinates and sizes are u32, so negative and fractional numbers fail, and unlike the marker
// flags no field may be left out.
TEST(CropRectRecord, ValueReader) {
    const OutcomeCase cases[] = {
        {"null", "null"},
        {R"({"x": 1, "y": 2, "width": 10, "height": 20})",
         R"({"x":1,"y":2,"width":10,"height":20})"},
        {"[1, 2, 10, 20]", R"({"x":1,"y":2,"width":10,"height":20})"},
        {"[1, 2, 10]", "error: invalid length 3, expected struct CropRect with 4 elements"},
        {"[1, 2, 10, 20, 30]", "error: invalid length 5, expected fewer elements in array"},
        {R"({"x": -5, "y": 0, "width": 10, "height": 10})",
         "error: invalid value: integer `-5`, expected u32"},
        {R"({"x": 0, "y": 0, "width": 10.5, "height": 10})",
         "error: invalid type: floating point `10.5`, expected u32"},
        {R"({"x": 0, "y": 0, "width": 10})", "error: missing field `height`"},
        {R"("full")", R"(error: invalid type: string "full", expected struct CropRect)"},
        {"true", "error: invalid type: boolean `true`, expected struct CropRect"},
    };
    for (const auto& c : cases) {
        // Reading into an optional is what lets null through as "no rectangle". Any other input is
        // judged as a CropRect, so messages name that struct and do not mention null as a choice.
        auto r = json::from_value<std::optional<CropRect>>(nlohmann::json::parse(c.input));
        EXPECT_EQ(testing::outcome(r), c.expected) << c.input;
    }
}

// A format is normally a string, but an object with exactly one key is accepted as well if its
// value is null. Names are matched by exact case, and aliases such as "jpg" are refused.
TEST(ExportFormatRecord, PlainEnumeration) {
    const OutcomeCase cases[] = {
        {R"("tiff")", R"("tiff")"},
        {R"("jpeg")", R"("jpeg")"},
        {R"({"pdf": null})", R"("pdf")"},
        {R"("TIFF")", "error: unknown variant `TIFF`, expected one of `tiff`, `jpeg`, `pdf`"},
        {R"("jpg")", "error: unknown variant `jpg`, expected one of `tiff`, `jpeg`, `pdf`"},
        {R"({"pdf": 1})", "error: invalid type: integer `1`, expected unit"},
        {R"({"pdf": {}})", "error: invalid type: map, expected unit"},
        {R"({"png": null})", "error: unknown variant `png`, expected one of `tiff`, `jpeg`, `pdf`"},
        {"{}", "error: invalid value: map, expected map with a single key"},
        {R"({"pdf": null, "tiff": null})",
         "error: invalid value: map, expected map with a single key"},
        {"2", "error: invalid type: integer `2`, expected string or map"},
        {"null", "error: invalid type: unit value, expected string or map"},
        {R"(["pdf"])", "error: invalid type: sequence, expected string or map"},
    };
    for (const auto& c : cases) {
        auto r = json::from_value<ExportFormat>(nlohmann::json::parse(c.input));
        EXPECT_EQ(testing::outcome(r), c.expected) << c.input;
    }
    // Labels are separate from the record names: "TIFF" is correct as a label, yet the table above
    // refuses it as input.
    EXPECT_EQ(export_format_label(ExportFormat::Tiff), "TIFF");
    EXPECT_EQ(export_format_label(ExportFormat::Pdf), "PDF");
}

// The repeated "pdf" row fails because both entries are counted, whereas a parsed value would have
// merged them into one. Broken JSON inside the object still reports its own place: in {"pdf": nul}
// the word breaks off at the brace in column 12.
TEST(ExportFormatRecord, TextReader) {
    // Other kinds than string and object get the text reader's own "expected value"; the
    // object form is judged as from a value, with the position behind the object.
    const OutcomeCase cases[] = {
        {R"({"pdf": null})", R"("pdf")"},
        {R"( { "jpeg" : null } )", R"("jpeg")"},
        {"2", "error: expected value at line 1 column 1"},
        {"[]", "error: expected value at line 1 column 1"},
        {"null", "error: expected value at line 1 column 1"},
        {"{}", "error: invalid value: map, expected map with a single key at line 1 column 2"},
        {R"({"pdf": 1})", "error: invalid type: integer `1`, expected unit at line 1 column 10"},
        {R"({"pdf": null, "x": 1})",
         "error: invalid value: map, expected map with a single key at line 1 column 21"},
        {R"({"pdf": null, "pdf": null})",
         "error: invalid value: map, expected map with a single key at line 1 column 26"},
        {R"({"png": null})",
         "error: unknown variant `png`, expected one of `tiff`, `jpeg`, `pdf` at line 1 column "
         "13"},
        {R"({"pdf": nul})", "error: expected ident at line 1 column 12"},
        {R"("TIFF")",
         "error: unknown variant `TIFF`, expected one of `tiff`, `jpeg`, `pdf` at line 1 column 6"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text_outcome<ExportFormat>(c.input), c.expected) << c.input;
}

}  // namespace
}  // namespace tvq

/*
 * Collage records are checked by reading JSON and comparing either the record written back or the
 * error message. The helpers build a small item, wrap it in a config and build the matching
 * expected text, so a row spells out little more than what it changes. Most rows use the
 * parsed-value reader; the last test reads borders and shadows from text, where order and repeats
 * become visible. One test goes through the command argument reader to check how an inner error is
 * wrapped.
 */
#include "records/collage.h"

#include <gtest/gtest.h>

#include "commands/command_args.h"
#include "record_outcome.h"

namespace tvq {
namespace {

using testing::outcome;
using testing::OutcomeCase;
using testing::text_outcome;

// The input must itself be valid JSON, because the parse happens before the reader is called and a
// syntax error would throw instead of becoming an "error: " string.
std::string config_outcome(std::string_view input) {
    return outcome(collage_config_from_value(nlohmann::json::parse(input)));
}

// A complete item with every required key, with `patch` (members of an object) merged in.
std::string item(std::string_view patch = "") {
    // Merging replaces a key that already exists, so a patch of "zIndex":3.0 overrides the 1 and
    // is still a floating point number after dump(). A patch cannot remove a key, and null merely
    // stores null; rows about missing keys therefore write the item out in full.
    auto v = nlohmann::json::parse(
        R"({"id":"a","x":1,"y":2,"widthMm":30,"heightMm":20,"rotation":0,"zIndex":1,"opacity":1})");
    v.update(nlohmann::json::parse("{" + std::string(patch) + "}"));
    return v.dump();
}

// The expected form of item() with no patch. Optional members that were absent are written as
// null, and f64 fields gain a decimal point while zIndex does not.
constexpr std::string_view kItemRead =
    R"({"id":"a","imagePath":null,"x":1.0,"y":2.0,"widthMm":30.0,"heightMm":20.0,)"
    R"("cropRect":null,"rotation":0.0,"zIndex":1,"border":null,"shadow":null,"opacity":1.0,)"
    R"("sourcePreview":null})";

std::string items(const std::string& one) {
    return R"({"items":[)" + one + "]}";
}

// The background values are the defaults a config gets when only `items` is given, so this fits
// inputs built with items() and must change along with those defaults.
std::string read_back(std::string_view item_text) {
    return R"({"items":[)" + std::string(item_text) +
           R"(],"backgroundColor":null,"backgroundImagePath":null,"backgroundPosX":0.5,)"
           R"("backgroundPosY":0.5,"backgroundScale":1.0})";
}

// Absent and null differ by field: a missing backgroundPosX becomes 0.5 but null is an error,
// whereas backgroundColor, border, shadow and cropRect accept null. Empty strings are kept and not
// turned into null. No ranges are enforced, so a rotation of 720, an opacity of 1.5 and a width of
// -3 come back unchanged.
TEST(CollageRecords, ConfigAndItemsFromValues) {
    const std::string bare = std::string(kItemRead);
    struct Case {
        std::string input;
        std::string expected;
    };
    // In array form only trailing defaults can be dropped. A config needs its first three elements
    // and an item its first twelve, sourcePreview being the thirteenth. Optional fields in the
    // middle keep their place: in ["a",1,2,...] the 1 lands on imagePath and fails as a
    // non-string, so null has to be written there.
    const Case cases[] = {
        {R"({"items":[]})", R"({"items":[],"backgroundColor":null,"backgroundImagePath":null,)"
                            R"("backgroundPosX":0.5,"backgroundPosY":0.5,"backgroundScale":1.0})"},
        {R"({"backgroundColor":"#fff","label":1})", "error: missing field `items`"},
        {R"({"items":[],"backgroundPosX":null})", "error: invalid type: null, expected f64"},
        {R"({"items":[],"backgroundPosX":2,"backgroundPosY":-1,"backgroundScale":0.5,)"
         R"("backgroundColor":"#000000","backgroundImagePath":""})",
         R"({"items":[],"backgroundColor":"#000000","backgroundImagePath":"","backgroundPosX":2.0,)"
         R"("backgroundPosY":-1.0,"backgroundScale":0.5})"},
        // Entries are visited in byte order: backgroundColor fails before items is read.
        {R"({"items":7,"backgroundColor":5})",
         "error: invalid type: integer `5`, expected a string"},
        {R"([[], null, null])",
         R"({"items":[],"backgroundColor":null,"backgroundImagePath":null,)"
         R"("backgroundPosX":0.5,"backgroundPosY":0.5,"backgroundScale":1.0})"},
        {R"([[], "#123456", "/b.jpg", 0, 1, 2])",
         R"({"items":[],"backgroundColor":"#123456","backgroundImagePath":"/b.jpg",)"
         R"("backgroundPosX":0.0,"backgroundPosY":1.0,"backgroundScale":2.0})"},
        {R"([[], null])", "error: invalid length 2, expected struct CollageConfig with 6 elements"},
        {R"([[], null, null, 0, 0, 1, 9])",
         "error: invalid length 7, expected fewer elements in array"},
        {"null", "error: invalid type: null, expected struct CollageConfig"},
        {R"({"items":{}})", "error: invalid type: map, expected a sequence"},
        {items(item()), read_back(bare)},
        {items(item(R"("label":"x")")), read_back(bare)},
        {items(R"({"x":1})"), "error: missing field `id`"},
        {items(R"({"id":"a","x":1,"y":2,"widthMm":3,"heightMm":4,"rotation":0,"zIndex":0})"),
         "error: missing field `opacity`"},
        {items(item(R"("zIndex":3.0)")), "error: invalid type: floating point `3.0`, expected u32"},
        {items(item(R"("zIndex":-1)")), "error: invalid value: integer `-1`, expected u32"},
        {items(item(R"("zIndex":4294967296)")),
         "error: invalid value: integer `4294967296`, expected u32"},
        {items(item(R"("x":null)")), "error: invalid type: null, expected f64"},
        {items(item(R"("imagePath":"")")),
         read_back(R"({"id":"a","imagePath":"","x":1.0,"y":2.0,"widthMm":30.0,"heightMm":20.0,)"
                   R"("cropRect":null,"rotation":0.0,"zIndex":1,"border":null,"shadow":null,)"
                   R"("opacity":1.0,"sourcePreview":null})")},
        {items(item(R"("border":{"color":"#fff"})")), "error: missing field `widthMm`"},
        {items(item(R"("border":null,"shadow":null,"cropRect":null)")), read_back(bare)},
        {items(item(R"("border":"thin")")),
         R"(error: invalid type: string "thin", expected struct CollageBorder)"},
        {items(item(R"("shadow":7)")),
         "error: invalid type: integer `7`, expected struct "
         "CollageShadow"},
        {items(item(R"("cropRect":true)")),
         "error: invalid type: boolean `true`, expected struct CropRect"},
        {items(item(R"("shadow":["#000000",4,2,2],"border":[1.5,"#ff0000"],)"
                    R"("cropRect":[1,2,3,4],"rotation":720,"opacity":1.5,"widthMm":-3)")),
         read_back(R"({"id":"a","imagePath":null,"x":1.0,"y":2.0,"widthMm":-3.0,"heightMm":20.0,)"
                   R"("cropRect":{"x":1,"y":2,"width":3,"height":4},"rotation":720.0,"zIndex":1,)"
                   R"("border":{"widthMm":1.5,"color":"#ff0000"},)"
                   R"("shadow":{"color":"#000000","blur":4.0,"offsetX":2.0,"offsetY":2.0},)"
                   R"("opacity":1.5,"sourcePreview":null})")},
        {items(item(R"("shadow":["#000000",4,2])")),
         "error: invalid length 3, expected struct CollageShadow with 4 elements"},
        {items(item(R"("border":[1,"#fff","x"])")),
         "error: invalid length 3, expected fewer elements in array"},
        {items(R"(["a",null,1,2,3,4,null,0,5,null,null,0.5])"),
         read_back(R"({"id":"a","imagePath":null,"x":1.0,"y":2.0,"widthMm":3.0,"heightMm":4.0,)"
                   R"("cropRect":null,"rotation":0.0,"zIndex":5,"border":null,"shadow":null,)"
                   R"("opacity":0.5,"sourcePreview":null})")},
        {items(R"(["a","/p.jpg",1,2,3,4,null,0,5,null,null,0.5,"data:,"])"),
         read_back(R"({"id":"a","imagePath":"/p.jpg","x":1.0,"y":2.0,"widthMm":3.0,)"
                   R"("heightMm":4.0,"cropRect":null,"rotation":0.0,"zIndex":5,"border":null,)"
                   R"("shadow":null,"opacity":0.5,"sourcePreview":"data:,"})")},
        {items(R"(["a",1,2,3,4,0,5,0.5])"), "error: invalid type: integer `1`, expected a string"},
        {items(R"(["a",null,1,2,3,4,null,0,5,null,null])"),
         "error: invalid length 11, expected struct CollageItem with 13 elements"},
    };
    for (const auto& c : cases) EXPECT_EQ(config_outcome(c.input), c.expected) << c.input;
}

// An error deep inside an item must surface with the argument key and the command name in front,
// while the inner message stays as the record reader worded it.
TEST(CollageRecords, FailureInsideTheArgumentNamesKeyAndCommand) {
    const auto args = nlohmann::json::parse(
        items(R"({"id":"a","x":1,"y":2,"widthMm":3,"heightMm":4,"rotation":0,"zIndex":0})"));
    // The inner braces form a key and value pair, so this builds an object with one member, shaped
    // like the arguments of a command.
    const auto wrapped = nlohmann::json{{"collageConfig", args}};
    auto read =
        read_required_arg(wrapped, "export_collage", "collageConfig", collage_config_from_value);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(),
              "invalid args `collageConfig` for command `export_collage`: missing field `opacity`");
}

// Input order affects which error comes first but not the output, which follows the writer's own
// order: a shadow given from offsetY to color is written from color to offsetY. The second widthMm
// fails at its closing quote in column 22, before the color behind it is read.
TEST(CollageRecords, BorderAndShadowFromFileTextKeepFileOrderAndRefuseRepeats) {
    const OutcomeCase borders[] = {
        {R"({"color":"#ffffff","widthMm":2})", R"({"widthMm":2.0,"color":"#ffffff"})"},
        {R"({"color":5,"widthMm":"x"})",
         "error: invalid type: integer `5`, expected a string at line 1 column 10"},
        {R"({"widthMm":1,"widthMm":2,"color":"#000000"})",
         "error: duplicate field `widthMm` at line 1 column 22"},
        {R"({"widthMm":1})", "error: missing field `color` at line 1 column 13"},
    };
    for (const auto& c : borders) EXPECT_EQ(text_outcome<CollageBorder>(c.input), c.expected);
    EXPECT_EQ(
        text_outcome<CollageShadow>(R"({"offsetY":1,"offsetX":2,"blur":3,"color":"#101010"})"),
        R"({"color":"#101010","blur":3.0,"offsetX":2.0,"offsetY":1.0})");
    // The array form needs all four shadow elements in text as well; the shortfall is noticed at
    // the closing bracket, column 15.
    EXPECT_EQ(text_outcome<CollageShadow>(R"(["#000000",4,2])"),
              "error: invalid length 3, expected struct CollageShadow with 4 elements at line 1 "
              "column 15");
}

}  // namespace
}  // namespace tvq

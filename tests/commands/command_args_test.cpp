/*
 * Turns JSON call arguments into typed records and compares each result, or the full error text,
 * with a fixed string. The table tests parse a JSON text, hand it to read_args with a command name
 * and a record table, and flatten the returned Result into one line, so good and refused input
 * share one case list. GenericArguments calls the single-argument readers directly, without a
 * record table. Orientation goes one level lower to json::from_value, so its errors lack the
 * prefix that names argument and command.
 */
#include "commands/command_args.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "records/crop_rect.h"
#include "records/export_config.h"
#include "records/print_orientation.h"

namespace tvq {
namespace {

// Arguments read as a record, one field per key.
struct ExportArgs {
    // Not optional, so both a missing key and a null are errors.
    ExportConfig export_config;
};
struct BacksideArgs {
    // Optional, so a missing key and a null both give an empty value, which prints as null.
    std::optional<BacksideConfig> backside;
};

// The key given here is the one looked up in the arguments and the one quoted in errors, as in
// "invalid args `exportConfig`".
const json::RecordDef<ExportArgs> kExportArgs{
    "ExportArgs", {json::field("exportConfig", &ExportArgs::export_config)}};
const json::RecordDef<BacksideArgs> kBacksideArgs{
    "BacksideArgs", {json::field("backsideConfig", &BacksideArgs::backside)}};

// Writes the record back to compact JSON, so fields filled in by default show up as well: input
// without tiffCompression prints "tiffCompression":true.
std::string outcome(const Result<ExportArgs>& r) {
    if (!r) return "error: " + r.error();
    return json::to_compact(r->export_config);
}

// Prints null for an empty optional, which keeps "no backside given" distinct from a given one
// with enabled false.
std::string outcome(const Result<BacksideArgs>& r) {
    if (!r) return "error: " + r.error();
    return json::to_compact(r->backside);
}

// A record read as a call's arguments: its own fields, a shared part's fields under their keys,
// a bounded list and an argument that is only checked.
struct Part {
    // Has no default in probe_args, so it must be present and must not be null.
    std::string name;
    // A missing count does not read as this 0: the field table gives 7 instead.
    uint32_t count = 0;
};
struct Probe {
    std::string path;
    Part part;
    // Stays empty when the key is missing or null; the test prints that as "none".
    std::optional<uint32_t> size;
    std::vector<uint32_t> list;
};

// Returns a reference to a function-local static, so the table is built once, on first use, and
// outlives each read that uses it.
const json::RecordDef<Probe>& probe_args() {
    // The fields of Part sit flat beside path in the arguments: {"path": "/a", "name": "n"} fills
    // part.name, with no nested "part" object.
    static const std::vector<json::FieldDef<Part>> part = {
        json::field("name", &Part::name),
        json::field("count", &Part::count).or_default(7),
    };
    // The order here is behaviour: fields are checked as path, name, count, size, list, crop, and
    // the first failure is reported. With path missing, a bad name and a bad list, the error is
    // about path, so moving an entry changes which message a caller sees.
    static const json::RecordDef<Probe> def{
        "Probe",
        json::fields<Probe>(
            json::field("path", &Probe::path), json::member_fields(&Probe::part, part),
            json::field("size", &Probe::size), json::field("list", &Probe::list).at_most(2),
            checked_only_arg<Probe, std::optional<CropRect>>("crop")),
    };
    return def;
}

TEST(CommandArgs, ArgumentsReadAsARecord) {
    struct Case {
        const char* args;
        std::string expected;
    };
    // Each refused case appends the field name in backticks, the command and the reason, so the
    // whole message is pinned down, not just the fact of failing.
    const std::string bad = "error: invalid args ";
    // An array as arguments is not refused for its type: it has no keys, so [1, 2] fails as a
    // missing path. The list limit is inclusive, so two entries pass and three are refused with
    // the count in the message.
    const Case cases[] = {
        {R"({"path": "/a", "name": "n", "count": 3, "size": 5, "list": [1, 2]})", "/a n 3 5 [1,2]"},
        // Defaulted and optional fields take their defaults when missing or null.
        {R"({"path": "/a", "name": "n", "list": []})", "/a n 7 none []"},
        {R"({"path": "/a", "name": "n", "count": null, "size": null, "list": []})",
         "/a n 7 none []"},
        // A required field that is null is refused as null.
        {R"({"path": "/a", "name": null, "list": []})",
         bad + "`name` for command `cmd`: invalid type: null, expected a string"},
        {R"({"path": "/a", "name": "n", "count": -1, "list": []})",
         bad + "`count` for command `cmd`: invalid value: integer `-1`, expected u32"},
        // The first field of the table that fails is the one named.
        {R"({"name": 5, "list": "x"})",
         bad + "`path` for command `cmd`: command cmd missing required key path"},
        {R"({"path": "/a", "name": 5})",
         bad + "`name` for command `cmd`: invalid type: integer `5`, expected a string"},
        {R"({"path": "/a", "name": "n", "list": [1, 2, 3]})",
         bad + "`list` for command `cmd`: a list of at most 2 entries, got 3"},
        {R"({"path": "/a", "name": "n", "size": 5})",
         bad + "`list` for command `cmd`: command cmd missing required key list"},
        // A checked-only argument refuses a malformed value and keeps nothing of a good one.
        {R"({"path": "/a", "name": "n", "list": [], "crop": {"x": 1}})",
         bad + "`crop` for command `cmd`: missing field `y`"},
        {R"({"path": "/a", "name": "n", "list": [], "crop": {"x": 1, "y": 2, "width": 3,
             "height": 4}})",
         "/a n 7 none []"},
        {"[1, 2]", bad + "`path` for command `cmd`: command cmd missing required key path"},
    };
    // Hides the outcome functions above within this test. It prints path, name, count, size and
    // list separated by spaces, so count 3 and size 5 with list [1, 2] give "/a n 3 5 [1,2]". Crop
    // has no place in it because Probe has no member for it.
    auto outcome = [](const Result<Probe>& r) -> std::string {
        if (!r) return "error: " + r.error();
        return r->path + " " + r->part.name + " " + std::to_string(r->part.count) + " " +
               (r->size ? std::to_string(*r->size) : "none") + " " + json::to_compact(r->list);
    };
    for (const auto& c : cases) {
        // The input is parsed anew for each case, and the raw text is added to a failure because
        // the cases have no names.
        EXPECT_EQ(outcome(read_args(nlohmann::json::parse(c.args), "cmd", probe_args())),
                  c.expected)
            << c.args;
    }
    // A binary value cannot be written as JSON text, so it is built by hand outside the table. It
    // gets a message of its own instead of the "missing required key" one, but still names path,
    // the first field.
    EXPECT_EQ(outcome(read_args(nlohmann::json::binary({1, 2}), "cmd", probe_args())),
              bad +
                  "`path` for command `cmd`: command cmd expected a value for key path but "
                  "the IPC call used a bytes payload");
}

TEST(CommandArgs, ExportConfigArgument) {
    struct Case {
        const char* args;
        std::string expected;
    };
    // Errors from inside the record are appended to this prefix unchanged; the argument named is
    // always exportConfig, never the inner field that failed.
    const std::string prefix = "error: invalid args `exportConfig` for command `export_canvas`: ";
    // A record may come as an object or as an array in field order. The array must have all four
    // entries, while the object may leave out tiffCompression, which then reads as true. Values
    // that are present are checked before missing fields are reported: {"jpegQuality": 300} fails
    // on 300, not on the absent format. With two bad values, includeMarkers is reported before
    // jpegQuality although it comes later in the text, since nlohmann::json keeps object keys
    // sorted. Unknown keys such as compression are ignored, and key names are case-sensitive.
    const Case cases[] = {
        {R"({"exportConfig": {"format": "jpeg", "jpegQuality": 90, "includeMarkers": true}})",
         R"({"format":"jpeg","jpegQuality":90,"includeMarkers":true,"tiffCompression":true})"},
        {R"({"exportConfig": ["pdf", 95, false]})",
         R"({"format":"pdf","jpegQuality":95,"includeMarkers":false,"tiffCompression":true})"},
        {R"({"exportConfig": ["tiff", 0, false, false]})",
         R"({"format":"tiff","jpegQuality":0,"includeMarkers":false,"tiffCompression":false})"},
        {R"({"exportConfig": ["pdf", 95]})",
         prefix + "invalid length 2, expected struct ExportConfig with 4 elements"},
        {R"({"exportConfig": ["pdf", 95, false, true, 1]})",
         prefix + "invalid length 5, expected fewer elements in array"},
        {R"({"exportConfig": {"format": "png", "jpegQuality": 90, "includeMarkers": true}})",
         prefix + "unknown variant `png`, expected one of `tiff`, `jpeg`, `pdf`"},
        {R"({"exportConfig": {"jpegQuality": 256, "includeMarkers": "yes"}})",
         prefix + R"(invalid type: string "yes", expected a boolean)"},
        {R"({"exportConfig": {"jpegQuality": 256, "includeMarkers": true}})",
         prefix + "invalid value: integer `256`, expected u8"},
        {R"({"exportConfig": {"jpegQuality": 300}})",
         prefix + "invalid value: integer `300`, expected u8"},
        {R"({"exportConfig": {"jpegQuality": -1}})",
         prefix + "invalid value: integer `-1`, expected u8"},
        {R"({"exportConfig": {"jpegQuality": 80.5}})",
         prefix + "invalid type: floating point `80.5`, expected u8"},
        {R"({"exportConfig": {"includeMarkers": true, "jpegQuality": 90}})",
         prefix + "missing field `format`"},
        {R"({"exportConfig": {"format": "pdf", "includeMarkers": true}})",
         prefix + "missing field `jpegQuality`"},
        {R"({"exportConfig": {"format": {"jpeg": null}, "jpegQuality": 255, "includeMarkers": false,
             "compression": 9}})",
         R"({"format":"jpeg","jpegQuality":255,"includeMarkers":false,"tiffCompression":true})"},
        {R"({"exportConfig": {"Format": "jpeg", "jpegQuality": 1, "includeMarkers": false}})",
         prefix + "missing field `format`"},
        {R"({"exportConfig": {"format": "jpeg", "jpegQuality": 1, "includeMarkers": false,
             "tiffCompression": null}})",
         prefix + "invalid type: unit value, expected a boolean"},
        {R"({"exportConfig": {}})", prefix + "missing field `format`"},
        {R"({"exportConfig": null})", prefix + "invalid type: null, expected struct ExportConfig"},
        {R"({"exportConfig": "jpeg"})",
         prefix + R"(invalid type: string "jpeg", expected struct ExportConfig)"},
        {R"({})", prefix + "command export_canvas missing required key exportConfig"},
        {R"([1, 2])", prefix + "command export_canvas missing required key exportConfig"},
        {"null", prefix + "command export_canvas missing required key exportConfig"},
        // The call's text repeats the key: the parsed arguments keep the last.
        {R"({"exportConfig": "x", "exportConfig": ["pdf", 1, true]})",
         R"({"format":"pdf","jpegQuality":1,"includeMarkers":true,"tiffCompression":true})"},
    };
    for (const auto& c : cases) {
        auto args = nlohmann::json::parse(c.args);
        // An explicit null for tiffCompression is refused although a missing one has a default,
        // unlike count in the Probe table, where null also takes the default.
        EXPECT_EQ(outcome(read_args(args, "export_canvas", kExportArgs)), c.expected) << c.args;
    }
    // The same record table serves several commands: the command name in the message comes from
    // the call to read_args, not from the table. Unrelated keys such as jobs do not change the
    // result.
    EXPECT_EQ(
        outcome(read_args(nlohmann::json::parse(R"({"jobs": []})"), "batch_process", kExportArgs)),
        "error: invalid args `exportConfig` for command `batch_process`: command "
        "batch_process missing required key exportConfig");
}

TEST(CommandArgs, BacksideConfigArgument) {
    struct Case {
        const char* args;
        std::string expected;
    };
    const std::string prefix = "error: invalid args `backsideConfig` for command `export_canvas`: ";
    // The argument as a whole may be left out, but once an object is given it needs enabled,
    // infoText and mirrored. Only logoProfileId may be absent, and it is then written back as
    // null. In the array form its place must still be filled with null, because entries are
    // matched by position and four are required. The entries of infoText are checked one by one,
    // so [1] fails on the integer.
    const Case cases[] = {
        {"{}", "null"},
        {R"({"backsideConfig": null})", "null"},
        {R"({"backsideConfig": {"enabled": false, "infoText": [], "mirrored": false}})",
         R"({"enabled":false,"logoProfileId":null,"infoText":[],"mirrored":false})"},
        {R"({"backsideConfig": {"enabled": true, "logoProfileId": null, "infoText": ["a"],
             "mirrored": true}})",
         R"({"enabled":true,"logoProfileId":null,"infoText":["a"],"mirrored":true})"},
        {R"({"backsideConfig": {"enabled": true, "logoProfileId": "logo-1", "infoText": ["a", "b"],
             "mirrored": false}})",
         R"({"enabled":true,"logoProfileId":"logo-1","infoText":["a","b"],"mirrored":false})"},
        {R"({"backsideConfig": [true, null, ["Zeile"], false]})",
         R"({"enabled":true,"logoProfileId":null,"infoText":["Zeile"],"mirrored":false})"},
        {R"({"backsideConfig": [true, null, ["Zeile"]]})",
         prefix + "invalid length 3, expected struct BacksideConfig with 4 elements"},
        // Without the null the list stands where the id belongs, and is refused there.
        {R"({"backsideConfig": [true, ["Zeile"], false]})",
         prefix + "invalid type: sequence, expected a string"},
        {R"({"backsideConfig": {}})", prefix + "missing field `enabled`"},
        {R"({"backsideConfig": {"enabled": true, "mirrored": true}})",
         prefix + "missing field `infoText`"},
        {R"({"backsideConfig": {"enabled": true, "infoText": []}})",
         prefix + "missing field `mirrored`"},
        {R"({"backsideConfig": "on"})",
         prefix + R"(invalid type: string "on", expected struct BacksideConfig)"},
        {R"({"backsideConfig": {"enabled": true, "infoText": "a", "mirrored": true}})",
         prefix + R"(invalid type: string "a", expected a sequence)"},
        {R"({"backsideConfig": {"enabled": true, "infoText": [1], "mirrored": true}})",
         prefix + "invalid type: integer `1`, expected a string"},
        {R"({"backsideConfig": {"enabled": true, "infoText": [], "mirrored": true,
             "logoProfileId": 7}})",
         prefix + "invalid type: integer `7`, expected a string"},
    };
    for (const auto& c : cases) {
        auto args = nlohmann::json::parse(c.args);
        EXPECT_EQ(outcome(read_args(args, "export_canvas", kBacksideArgs)), c.expected) << c.args;
    }
}

TEST(CommandArgs, GenericArguments) {
    // The values are picked for the checks below: 300 fits uint32_t but not uint8_t, flag is a
    // string that merely looks like a boolean, and n is present but null, unlike the key
    // "missing".
    const auto args = nlohmann::json::parse(
        R"({"path": "/a.jpg", "size": 300, "crop": null, "orientation": {"crosswise": null},
            "flag": "true", "n": null})");
    auto path = required_arg<std::string>(args, "load_image", "path");
    // Stops the test here on failure, since the next line dereferences the result.
    ASSERT_TRUE(path.ok());
    EXPECT_EQ(*path, "/a.jpg");
    EXPECT_EQ(required_arg<uint32_t>(args, "generate_thumbnail", "size").value(), 300u);
    // No conversion from text takes place: "true" in quotes is a string and is refused as a
    // boolean.
    EXPECT_EQ(required_arg<bool>(args, "cmd", "flag").error(),
              "invalid args `flag` for command `cmd`: invalid type: string \"true\", expected a "
              "boolean");
    // For a required argument, null and absent are different errors: null is a wrong type, while
    // an absent key is reported as missing.
    EXPECT_EQ(required_arg<std::string>(args, "load_image", "n").error(),
              "invalid args `n` for command `load_image`: invalid type: null, expected a string");
    EXPECT_EQ(required_arg<std::string>(args, "load_image", "missing").error(),
              "invalid args `missing` for command `load_image`: command load_image missing "
              "required key missing");

    // Two layers are checked: the Result says whether reading worked, the optional inside it
    // whether there was a value. A null and an absent key both give a good Result holding an empty
    // optional.
    auto crop = optional_arg<CropRect>(args, "export_canvas", "crop");
    ASSERT_TRUE(crop.ok());
    EXPECT_FALSE(crop->has_value());
    auto absent = optional_arg<CropRect>(args, "export_canvas", "nothing");
    ASSERT_TRUE(absent.ok());
    EXPECT_FALSE(absent->has_value());

    auto orientation = optional_arg<PrintOrientation>(args, "export_canvas", "orientation");
    ASSERT_TRUE(orientation.ok());
    // The map form {"crosswise": null} reads the same as the plain string "crosswise".
    EXPECT_EQ(*orientation, PrintOrientation::Crosswise);

    // The caller supplies the reader, so the same 300 that passed as uint32_t fails as uint8_t.
    // The reader returns only the bare reason; read_required_arg puts the argument and command
    // names in front of it.
    auto via_reader = read_required_arg(
        args, "cmd", "size", [](const nlohmann::json& v) { return json::from_value<uint8_t>(v); });
    EXPECT_EQ(via_reader.error(),
              "invalid args `size` for command `cmd`: invalid value: integer `300`, expected u8");

    const auto bytes = nlohmann::json::binary({1, 2, 3});
    EXPECT_EQ(required_arg<std::string>(bytes, "load_image", "path").error(),
              "invalid args `path` for command `load_image`: command load_image expected a value "
              "for key path but the IPC call used a bytes payload");
}

TEST(CommandArgs, Orientation) {
    struct Case {
        const char* value;
        std::string expected;
    };
    // A variant may be a string or a map with exactly one key whose value is null. {"crosswise":
    // true} fails on the value, and two keys fail even though both are known. Names are
    // case-sensitive, so "Crosswise" is unknown. A null is no error here because the target is an
    // optional.
    const Case cases[] = {
        {"null", "null"},
        {R"("lengthwise")", R"("lengthwise")"},
        {R"("crosswise")", R"("crosswise")"},
        {R"({"lengthwise": null})", R"("lengthwise")"},
        {R"("diagonal")",
         "error: unknown variant `diagonal`, expected `lengthwise` or `crosswise`"},
        {R"("Crosswise")",
         "error: unknown variant `Crosswise`, expected `lengthwise` or `crosswise`"},
        {R"({"crosswise": true})", "error: invalid type: boolean `true`, expected unit"},
        {R"({"crosswise": null, "lengthwise": null})",
         "error: invalid value: map, expected map with a single key"},
        {"1", "error: invalid type: integer `1`, expected string or map"},
    };
    for (const auto& c : cases) {
        auto r = json::from_value<std::optional<PrintOrientation>>(nlohmann::json::parse(c.value));
        EXPECT_EQ(r ? json::to_compact(r.value()) : "error: " + r.error(), c.expected) << c.value;
    }
    // A default-built value holds 1.0 for both factors and no orientation. 1.0 is exact in binary
    // floating point, so plain equality is enough.
    CalibrationFactors none;
    EXPECT_EQ(none.factor_length, 1.0);
    EXPECT_EQ(none.factor_width, 1.0);
    EXPECT_FALSE(none.orientation.has_value());
}

}  // namespace
}  // namespace tvq

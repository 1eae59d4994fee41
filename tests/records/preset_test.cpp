/*
 * Tests the preset commands and read_presets against a folder of JSON files below the data folder
 * of a fake context. A test puts files there directly or through save_preset, runs commands by
 * name with JSON arguments, and compares the answer, which starts with "ok:" or "error:", and the
 * files left on disk. The five built-in presets come first in a listing and the presets from files
 * follow, which several checks rely on when they index from 5. Argument and id errors must come
 * before the folder is created, and some tests check that it is still absent.
 */
#include "records/preset.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/fake_context.h"
#include "support/run_command.h"
#include "utils/atomic_file.h"

namespace tvq {
namespace {

namespace fs = std::filesystem;
using testing::run_command;

// The objects are joined by commas without the outer brackets, which the test adds. Order, key
// order and number format all count, as the comparison is on the full string. Names give
// centimetres and members millimetres: 60×40 has widthMm 600.0 and heightMm 400.0.
const char kBuiltinsCompact[] =
    R"({"id":"builtin-quick-standard","name":"Quick Standard 60×40",)"
    R"("description":"60×40cm, 20mm Rahmen, Spiegelung","widthMm":600.0,"heightMm":400.0,)"
    R"("frameDepthMm":20.0,"overlapMm":3.0,"backMarginMm":20.0,"wrapMethod":{"type":"mirror"},)"
    R"("outputDpi":300,"feather":3,"isBuiltIn":true},)"
    R"({"id":"builtin-galerie-gross","name":"Galerie 100×70",)"
    R"("description":"100×70cm, 38mm Galerie-Rahmen","widthMm":1000.0,"heightMm":700.0,)"
    R"("frameDepthMm":38.0,"overlapMm":3.0,"backMarginMm":20.0,"wrapMethod":{"type":"mirror"},)"
    R"("outputDpi":300,"feather":3,"isBuiltIn":true},)"
    R"({"id":"builtin-panorama","name":"Panorama 40×120",)"
    R"("description":"40×120cm Panorama, 38mm Rahmen","widthMm":400.0,"heightMm":1200.0,)"
    R"("frameDepthMm":38.0,"overlapMm":3.0,"backMarginMm":20.0,"wrapMethod":{"type":"mirror"},)"
    R"("outputDpi":300,"feather":3,"isBuiltIn":true},)"
    R"({"id":"builtin-quadrat-klein","name":"Quadrat 30×30",)"
    R"("description":"30×30cm quadratisch, 20mm Rahmen","widthMm":300.0,"heightMm":300.0,)"
    R"("frameDepthMm":20.0,"overlapMm":3.0,"backMarginMm":20.0,"wrapMethod":{"type":"mirror"},)"
    R"("outputDpi":300,"feather":3,"isBuiltIn":true},)"
    R"({"id":"builtin-portrait","name":"Hochformat 40×60",)"
    R"("description":"40×60cm Porträt, 38mm Galerie","widthMm":400.0,"heightMm":600.0,)"
    R"("frameDepthMm":38.0,"overlapMm":3.0,"backMarginMm":20.0,"wrapMethod":{"type":"mirror"},)"
    R"("outputDpi":300,"feather":3,"isBuiltIn":true})";

// `id` and `extra` are pasted in without escaping. That lets a test pass a JSON escape or a raw
// invalid byte as the id, and it means that `extra` must start with a comma. The description is
// left out on purpose: a preset without one is valid and holds null. `feather` and the other
// members given here are part of the base form.
std::string user_preset(std::string_view id, std::string_view extra = "") {
    return std::string(R"({"id":")") + std::string(id) +
           R"(","name":"Mine","widthMm":600,"heightMm":400,"frameDepthMm":20,"overlapMm":3,)"
           R"("backMarginMm":20,"wrapMethod":{"type":"solidColor","color":"#ffffff"},)"
           R"("outputDpi":300,"feather":2,"isBuiltIn":false)" +
           std::string(extra) + "}";
}

// GoogleTest builds a new fixture for each test, so every test starts with its own context. The
// preset folder does not exist until put() or a command makes it.
class Presets : public ::testing::Test {
  protected:
    fs::path dir() const { return ctx.root() / "data" / "com.tolvance.desktop" / "presets"; }
    // Bypasses save_preset, so the content may be malformed. The temporary stream is closed at the
    // end of the statement, and the bytes are in the file before the next command runs.
    void put(const std::string& name, std::string_view bytes) {
        fs::create_directories(dir());
        std::ofstream(dir() / name, std::ios::binary) << bytes;
    }
    // Gives the ids from files only, by skipping the five built-ins at the front. The check of
    // `presets` in the loop condition gives an empty list if the read failed, since a gtest ASSERT
    // cannot be used in a function that returns a value.
    std::vector<std::string> listed_ids() {
        auto presets = read_presets(ctx);
        EXPECT_TRUE(presets.ok());
        std::vector<std::string> ids;
        for (size_t i = 5; presets && i < presets->size(); ++i) ids.push_back((*presets)[i].id);
        return ids;
    }

    testing::FakeContext ctx;
};

TEST_F(Presets, EmptyFolderListsTheFiveBuiltInsExactly) {
    EXPECT_EQ(run_command(ctx, "list_presets"), std::string("ok:[") + kBuiltinsCompact + "]");
    // Listing is not purely a read: it creates the folder if there is none.
    EXPECT_TRUE(fs::is_directory(dir()));
}

// A file that does not qualify is passed over without failing the listing. The name must end in
// lower-case ".json" with something before it, and the content must be one complete preset in
// valid UTF-8, with no byte order mark and nothing after the object.
TEST_F(Presets, OnlyReadablePresetFilesEndingInJsonAreListed) {
    put("a.json", user_preset("a"));
    put("b.json", user_preset("b"));
    put("notes.txt", user_preset("txt"));
    put(".json", user_preset("hidden"));
    put("c.JSON", user_preset("upper"));
    put("d.json.bak", user_preset("bak"));
    // This file also lacks a description, but so do a.json and b.json, which are listed; the
    // missing `feather` is what rules it out.
    put("no-feather.json", R"({"id":"nf","name":"x","widthMm":1,"heightMm":1,"frameDepthMm":1,)"
                           R"("overlapMm":1,"backMarginMm":1,"wrapMethod":{"type":"mirror"},)"
                           R"("outputDpi":1,"isBuiltIn":false})");
    put("two-values.json", user_preset("two") + " {}");
    put("bom.json", "\xEF\xBB\xBF" + user_preset("bom"));
    put("latin1.json", user_preset("caf\xE9"));
    fs::create_directory(dir() / "folder.json");
    // The flag inside a file does not keep it from being listed.
    put("builtin-flag.json", R"({"id":"flagged","name":"x","description":"d","widthMm":1,)"
                             R"("heightMm":1,"frameDepthMm":1,"overlapMm":1,"backMarginMm":1,)"
                             R"("wrapMethod":{"type":"mirror"},"outputDpi":1,"feather":0,)"
                             R"("isBuiltIn":true})");

    // Directory iteration has no fixed order, so the ids are sorted before they are compared.
    auto ids = listed_ids();
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::string>{"a", "b", "flagged"}));
}

TEST_F(Presets, SavedPresetIsPrettyWithNullDescriptionAndNoAbsentOptionals) {
    ASSERT_EQ(run_command(ctx, "save_preset", R"({"preset":)" + user_preset("mine") + "}"),
              "ok:null");
    // Compares the exact bytes: two spaces per level, whole doubles with ".0" and no newline after
    // the last brace. The description is written as null though the input had none, while the
    // other optional members are left out entirely.
    EXPECT_EQ(read_file(dir() / "mine.json").value(),
              "{\n"
              "  \"id\": \"mine\",\n"
              "  \"name\": \"Mine\",\n"
              "  \"description\": null,\n"
              "  \"widthMm\": 600.0,\n"
              "  \"heightMm\": 400.0,\n"
              "  \"frameDepthMm\": 20.0,\n"
              "  \"overlapMm\": 3.0,\n"
              "  \"backMarginMm\": 20.0,\n"
              "  \"wrapMethod\": {\n"
              "    \"type\": \"solidColor\",\n"
              "    \"color\": \"#ffffff\"\n"
              "  },\n"
              "  \"outputDpi\": 300,\n"
              "  \"feather\": 2,\n"
              "  \"isBuiltIn\": false\n"
              "}");
    auto listed = run_command(ctx, "list_presets");
    EXPECT_NE(listed.find(R"({"id":"mine","name":"Mine","description":null,"widthMm":600.0,)"),
              std::string::npos)
        << listed;
}

TEST_F(Presets, OptionalMembersRoundTrip) {
    const std::string extra =
        R"(,"multiPanel":{"panels":[{"index":0,"widthMm":300,"heightMm":400}],)"
        R"("layout":{"type":"grid","columns":2},"gapMm":10},)"
        R"("panelArrangement":{"rects":[{"index":0,"x":1.5,"y":0,"width":10,"height":20}],)"
        R"("groupX":0,"groupY":0,"groupWidth":10,"groupHeight":20},)"
        R"("collageTemplateId":"tpl-1","appMode":"multiPanel")";
    ASSERT_EQ(run_command(ctx, "save_preset", R"({"preset":)" + user_preset("full", extra) + "}"),
              "ok:null");
    auto presets = read_presets(ctx);
    ASSERT_TRUE(presets.ok());
    // Five built-ins and the saved one, so back() below is the preset from the file.
    ASSERT_EQ(presets->size(), 6u);
    const Preset& p = presets->back();
    ASSERT_TRUE(p.multi_panel.has_value());
    EXPECT_EQ(p.multi_panel->layout.columns, 2u);
    ASSERT_TRUE(p.panel_arrangement.has_value());
    EXPECT_EQ(p.panel_arrangement->rects.at(0).x, 1.5);
    EXPECT_EQ(p.collage_template_id, std::optional<std::string>("tpl-1"));
    EXPECT_EQ(p.app_mode, std::optional<std::string>("multiPanel"));
    // A second trip, this time in memory through the compact text and the value reader, has to
    // give an equal preset including the nested records.
    EXPECT_EQ(json::from_value<Preset>(nlohmann::json::parse(json::to_compact(p))).value(), p);
}

TEST_F(Presets, BuiltInsAreNeitherOverwrittenNorDeleted) {
    const std::string flagged =
        R"({"id":"mine","name":"x","description":"d","widthMm":1,"heightMm":1,)"
        R"("frameDepthMm":1,"overlapMm":1,"backMarginMm":1,"wrapMethod":{"type":"mirror"},)"
        R"("outputDpi":1,"feather":0,"isBuiltIn":true})";
    // The id "mine" has nothing built-in about it; the flag alone causes the refusal.
    EXPECT_EQ(run_command(ctx, "save_preset", R"({"preset":)" + flagged + "}"),
              "error:Cannot overwrite built-in presets");
    EXPECT_FALSE(fs::exists(dir() / "mine.json"));

    // The flag alone decides for saving; the id prefix alone for deleting.
    ASSERT_EQ(
        run_command(ctx, "save_preset", R"({"preset":)" + user_preset("builtin-portrait") + "}"),
        "ok:null");
    // The saved file does not replace the built-in of the same id. Both are listed, the built-in
    // at its usual index 4 and the user's after it.
    auto presets = read_presets(ctx);
    ASSERT_EQ(presets->size(), 6u);
    EXPECT_EQ((*presets)[4].id, "builtin-portrait");
    EXPECT_TRUE((*presets)[4].is_built_in);
    EXPECT_EQ((*presets)[5].id, "builtin-portrait");
    EXPECT_FALSE((*presets)[5].is_built_in);
    EXPECT_EQ(run_command(ctx, "delete_preset", R"({"presetId":"builtin-portrait"})"),
              "error:Cannot delete built-in presets");
    EXPECT_TRUE(fs::exists(dir() / "builtin-portrait.json"));

    // Near misses of the prefix: "builtin" has no hyphen and "Builtin-x" has a capital. Both are
    // deleted, so the match is case-sensitive and needs more than the bare word.
    put("builtin.json", user_preset("builtin"));
    put("Builtin-x.json", user_preset("Builtin-x"));
    EXPECT_EQ(run_command(ctx, "delete_preset", R"({"presetId":"builtin"})"), "ok:null");
    EXPECT_EQ(run_command(ctx, "delete_preset", R"({"presetId":"Builtin-x"})"), "ok:null");
    EXPECT_FALSE(fs::exists(dir() / "builtin.json"));
    EXPECT_FALSE(fs::exists(dir() / "Builtin-x.json"));
}

TEST_F(Presets, IdsThatAreNoPlainFileNameAreRefused) {
    const char* error =
        "error:Invalid preset id: it must be a single file name (not empty, \".\" or \"..\", no "
        "\"/\")";
    // outside.json lies one level above the presets folder, exactly where the id "../outside"
    // would lead once ".json" is added. Only the parent folder is created here, so that the last
    // check can tell whether a command made the presets folder.
    fs::create_directories(ctx.root() / "data" / "com.tolvance.desktop");
    std::ofstream(ctx.root() / "data" / "com.tolvance.desktop" / "outside.json") << "keep";
    // The last id holds the six characters of a JSON escape, not a zero byte, which would end the
    // C string early. The zero byte comes into being when the arguments are parsed.
    for (const char* id : {"", ".", "..", "../outside", "a/b", "nul\\u0000byte"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(run_command(ctx, "save_preset", R"({"preset":)" + user_preset(id) + "}"), error);
        EXPECT_EQ(run_command(ctx, "delete_preset", std::string(R"({"presetId":")") + id + "\"}"),
                  error);
    }
    EXPECT_TRUE(fs::exists(ctx.root() / "data" / "com.tolvance.desktop" / "outside.json"));
    EXPECT_FALSE(fs::exists(dir())) << "refused before the folder is touched";
}

TEST_F(Presets, DeleteRemovesTheFileAndToleratesAMissingOne) {
    ASSERT_EQ(run_command(ctx, "save_preset", R"({"preset":)" + user_preset("gone") + "}"),
              "ok:null");
    EXPECT_EQ(run_command(ctx, "delete_preset", R"({"presetId":"gone"})"), "ok:null");
    EXPECT_FALSE(fs::exists(dir() / "gone.json"));
    // Deleting an id that has no file is a success, so a repeated delete gives the same answer.
    EXPECT_EQ(run_command(ctx, "delete_preset", R"({"presetId":"gone"})"), "ok:null");
    EXPECT_EQ(listed_ids(), std::vector<std::string>{});
}

TEST_F(Presets, ArgumentsAreReadBeforeAnyWork) {
    auto with_float_dpi = user_preset("x");
    // 15 is the length of "outputDpi":300 with its quotes. The result is the float 300.0, which a
    // u32 member refuses although the value is whole.
    with_float_dpi.replace(with_float_dpi.find("\"outputDpi\":300"), 15, "\"outputDpi\":300.0");
    EXPECT_EQ(run_command(ctx, "save_preset", R"({"preset":)" + with_float_dpi + "}"),
              "error:invalid args `preset` for command `save_preset`: invalid type: floating "
              "point `300.0`, expected u32");
    EXPECT_EQ(run_command(ctx, "delete_preset", "{}"),
              "error:invalid args `presetId` for command `delete_preset`: command delete_preset "
              "missing required key presetId");
    // Neither failing command got as far as creating the folder.
    EXPECT_FALSE(fs::exists(dir()));
}

TEST_F(Presets, UnreadablePresetFileIsKeptAsideWhenItsIdIsSavedAgain) {
    put("mine.json", "{ half a preset");
    ASSERT_EQ(run_command(ctx, "save_preset", R"({"preset":)" + user_preset("mine") + "}"),
              "ok:null");
    // The old bytes move to the full name plus ".bad". That name no longer ends in ".json", so the
    // listing below shows the new preset alone.
    EXPECT_EQ(read_file(dir() / "mine.json.bad").value(), "{ half a preset");
    EXPECT_EQ(listed_ids(), std::vector<std::string>{"mine"});
}

TEST_F(Presets, UncreatableFolderIsReported) {
    fs::create_directories(ctx.root() / "data" / "com.tolvance.desktop");
    // Opening the stream makes a regular file at the folder's path; its parent has to exist for
    // that. Creating the folder then fails with EEXIST, error 17.
    std::ofstream(dir()) << "a file in the folder's place";
    for (const char* command : {"list_presets"}) {
        EXPECT_EQ(run_command(ctx, command),
                  "error:Failed to create presets dir: File exists (os error 17)");
    }
    // Deleting prepares the folder too, so it gives the folder error and not the success that a
    // missing file would give.
    EXPECT_EQ(run_command(ctx, "delete_preset", R"({"presetId":"x"})"),
              "error:Failed to create presets dir: File exists (os error 17)");
}

}  // namespace
}  // namespace tvq

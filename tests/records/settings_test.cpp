/*
 * Tests how the application settings are loaded, saved and updated in one JSON file below the data
 * folder of a fake context. Most tests put bytes into the file or save a record, call a command or
 * the function behind it, and check the answer and the file. Two kinds of bad file are told apart:
 * text that is no valid record reads as the full default record, while a file that cannot be read
 * as UTF-8 text is an error for loading and for adding a recent file. The later tests cover
 * concurrent use and the nesting limit.
 */
#include "records/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <thread>

#include "support/fake_context.h"
#include "support/run_command.h"
#include "utils/atomic_file.h"

namespace tvq {
namespace {

namespace fs = std::filesystem;
using testing::run_command;

// The exact bytes of a default file, so member order, indentation and the missing final newline
// all count. Tests also use it to prove that a refused save left the file alone.
const char kDefaultPretty[] = R"({
  "canvasConfig": {
    "widthMm": 600.0,
    "heightMm": 400.0,
    "frameDepthMm": 25.0,
    "overlapMm": 3.0,
    "backMarginMm": 25.0,
    "wrapMethod": {
      "type": "mirror"
    },
    "outputDpi": 300
  },
  "markerConfig": {
    "showCutLines": true,
    "showFoldLines": true,
    "showStapleMarks": true,
    "stapleSpacingMm": 50.0,
    "lineColor": [
      91,
      156,
      245
    ],
    "lineWidth": 0.2,
    "showImageBorder": false,
    "showHangingPoints": true,
    "showPrintDirection": false
  },
  "feather": 3,
  "recentFiles": [],
  "edgeLabelConfig": {
    "enabled": false,
    "fields": [
      "fileName",
      "format",
      "date"
    ],
    "position": "bottom",
    "alignment": "left",
    "fontColor": {
      "type": "autoContrast"
    },
    "customText": "",
    "photographerName": ""
  },
  "selectedLogoId": null,
  "activeCalibrationProfileId": null,
  "theme": "dark",
  "fontSize": "medium",
  "exportFormat": "tiff",
  "tiffCompression": true,
  "units": "metric",
  "modeWrapMethods": {},
  "gridEnabled": false,
  "gridSizeMm": 5.0,
  "snapToGrid": true,
  "snapToEdges": true,
  "canvasPaddingMm": 0.0
})";

// The same default record as above in the compact form in which load_settings answers. A changed
// default has to be changed in both.
const char kDefaultCompact[] =
    R"({"canvasConfig":{"widthMm":600.0,"heightMm":400.0,"frameDepthMm":25.0,"overlapMm":3.0,)"
    R"("backMarginMm":25.0,"wrapMethod":{"type":"mirror"},"outputDpi":300},)"
    R"("markerConfig":{"showCutLines":true,"showFoldLines":true,"showStapleMarks":true,)"
    R"("stapleSpacingMm":50.0,"lineColor":[91,156,245],"lineWidth":0.2,)"
    R"("showImageBorder":false,"showHangingPoints":true,"showPrintDirection":false},)"
    R"("feather":3,"recentFiles":[],"edgeLabelConfig":{"enabled":false,)"
    R"("fields":["fileName","format","date"],"position":"bottom","alignment":"left",)"
    R"("fontColor":{"type":"autoContrast"},"customText":"","photographerName":""},)"
    R"("selectedLogoId":null,"activeCalibrationProfileId":null,"theme":"dark",)"
    R"("fontSize":"medium","exportFormat":"tiff","tiffCompression":true,"units":"metric",)"
    R"("modeWrapMethods":{},"gridEnabled":false,"gridSizeMm":5.0,"snapToGrid":true,)"
    R"("snapToEdges":true,"canvasPaddingMm":0.0})";

// The three required members, as the page would send them.
const char kRequiredOnly[] =
    R"({"canvasConfig":{"widthMm":300,"heightMm":200,"frameDepthMm":20,"overlapMm":3,)"
    R"("backMarginMm":20,"wrapMethod":{"type":"stretch"},"outputDpi":240},)"
    R"("markerConfig":{"showCutLines":false,"showFoldLines":true,"showStapleMarks":false,)"
    R"("stapleSpacingMm":40,"lineColor":[0,0,0],"lineWidth":0.3},"feather":7})";

// The context is new for each test, so no settings file exists until a test writes one.
class SettingsStore : public ::testing::Test {
  protected:
    fs::path file() const { return ctx.root() / "data" / "com.tolvance.desktop" / "settings.json"; }
    // Writes raw bytes past save_settings, which is how tests get broken or partial files onto the
    // disk.
    void put(std::string_view bytes) {
        fs::create_directories(file().parent_path());
        std::ofstream(file(), std::ios::binary) << bytes;
    }
    std::string on_disk() const { return read_file(file()).value(); }

    testing::FakeContext ctx;
};

TEST_F(SettingsStore, FreshInstallationAnswersDefaultsAndCreatesOnlyTheFolder) {
    EXPECT_EQ(run_command(ctx, "load_settings"), std::string("ok:") + kDefaultCompact);
    EXPECT_EQ(run_command(ctx, "get_recent_files"), "ok:[]");
    EXPECT_TRUE(fs::is_directory(file().parent_path()));
    // Loading hands out defaults without storing them; the file first appears with a save.
    EXPECT_FALSE(fs::exists(file()));
}

TEST_F(SettingsStore, DefaultRecordIsWrittenInTheExactPrettyLayout) {
    auto text = write_settings_json(default_settings());
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(*text, kDefaultPretty);
    ASSERT_TRUE(save_settings(ctx, default_settings()).ok());
    EXPECT_EQ(on_disk(), kDefaultPretty);
    // The pretty text must also read back to an equal record, so the layout check and the reader
    // cannot drift apart.
    EXPECT_EQ(read_settings_json(kDefaultPretty).value(), default_settings());
}

TEST_F(SettingsStore, MissingMembersTakeTheirWhenMissingValues) {
    put(kRequiredOnly);
    auto s = load_settings_or_default(ctx);
    ASSERT_TRUE(s.ok()) << s.error();
    // The feather 7 and the wrap method stretch differ from the defaults 3 and mirror. They prove
    // that the file was used and only its gaps were filled, not that the whole default record was
    // returned.
    EXPECT_EQ(s->feather, 7u);
    EXPECT_EQ(s->canvas_config.wrap_method, WrapMethod::stretch());
    EXPECT_TRUE(s->recent_files.empty());
    EXPECT_EQ(s->edge_label_config, default_edge_label_config());
    EXPECT_EQ(s->theme, "dark");
    EXPECT_EQ(s->units, "metric");
    EXPECT_TRUE(s->tiff_compression);
    EXPECT_EQ(s->grid_size_mm, 5.0);
    // Unlike the default record, a record read without the key holds null.
    EXPECT_TRUE(s->mode_wrap_methods.is_null());
    EXPECT_FALSE(s->active_calibration_profile_id.has_value());
}

// Reading is all or nothing: one bad member discards the good ones too, so the recent file
// "/a.jpg" in several cases does not survive. A member may be missing, but null in place of a
// string or list is an error.
TEST_F(SettingsStore, UnusableFilesReadAsTheCompleteDefaultRecord) {
    const std::string with_recent = R"(,"recentFiles":["/a.jpg"])";
    // sizeof counts the terminating zero, so 2 is taken off for that and the brace. A case can
    // then append members and close the object itself.
    const std::string base(kRequiredOnly, sizeof kRequiredOnly - 2);  // without the closing brace
    const std::string cases[] = {
        "",
        "   \n",
        base,                                                 // truncated
        base + with_recent + R"(,"theme":"x","theme":"y"})",  // a key twice
        base + with_recent + R"(,"theme":null})",
        base + R"(,"recentFiles":null})",
        base + with_recent + "} {}",  // text after the object
        "\xEF\xBB\xBF" + base + "}",  // byte-order mark
        R"({"canvasConfig":{},"markerConfig":{},"feather":3})",
        base + with_recent + R"(,"feather":3})",  // feather twice
        base + R"(,"feather":-1})",
    };
    for (const auto& text : cases) {
        SCOPED_TRACE(text);
        put(text);
        auto s = load_settings_or_default(ctx);
        ASSERT_TRUE(s.ok()) << s.error();
        EXPECT_EQ(*s, default_settings());
        EXPECT_EQ(run_command(ctx, "get_recent_files"), "ok:[]");
        EXPECT_EQ(on_disk(), text) << "reading never rewrites the file";
    }
}

TEST_F(SettingsStore, FilesThatCannotBeReadFailEveryReader) {
    // The byte E9 followed by a quote is not valid UTF-8. This fails before any JSON is parsed, so
    // no default record steps in, and adding a recent file stops without replacing the content.
    put("{\"theme\": \"caf\xE9\"}");
    for (const char* command : {"load_settings", "get_recent_files"}) {
        EXPECT_EQ(run_command(ctx, command),
                  "error:Read failed: stream did not contain valid UTF-8");
    }
    EXPECT_EQ(run_command(ctx, "add_recent_file", R"({"filePath":"/a.jpg"})"),
              "error:Read failed: stream did not contain valid UTF-8");
    EXPECT_EQ(on_disk(), "{\"theme\": \"caf\xE9\"}") << "nothing written";

    fs::remove(file());
    // A directory in the file's place gives EISDIR, error 21. Adding a recent file has to read
    // first and reports the read; saving a whole record gets as far as the write and reports that.
    fs::create_directory(file());
    for (const char* command : {"load_settings", "get_recent_files"}) {
        EXPECT_EQ(run_command(ctx, command), "error:Read failed: Is a directory (os error 21)");
    }
    EXPECT_EQ(run_command(ctx, "add_recent_file", R"({"filePath":"/a.jpg"})"),
              "error:Read failed: Is a directory (os error 21)");
    EXPECT_EQ(
        run_command(ctx, "save_settings", std::string(R"({"settings":)") + kRequiredOnly + "}"),
        "error:Write failed: Is a directory (os error 21)");
}

TEST_F(SettingsStore, UnknownKeysAreDroppedAndModeWrapMethodsAreSorted) {
    std::string settings(kRequiredOnly, sizeof kRequiredOnly - 2);
    // exportFormat is free text here, so "webp" is kept. The unknown key is skipped with its
    // nested content, and modeWrapMethods is arbitrary JSON whose keys are deliberately given out
    // of order.
    settings += R"(,"legacyThing":{"deep":[1,2,{"x":null}]},"exportFormat":"webp",)"
                R"("modeWrapMethods":{"b":{"z":1,"a":[true,"s"]},"a":"mirror"}})";
    ASSERT_EQ(run_command(ctx, "save_settings", R"({"settings":)" + settings + "}"), "ok:null");
    const std::string text = on_disk();
    EXPECT_EQ(text.find("legacyThing"), std::string::npos);
    EXPECT_NE(text.find(R"("exportFormat": "webp")"), std::string::npos);
    // Sorting reaches the inner objects as well, with "a" before "z", while array elements keep
    // their order. The integer 1 stays an integer in this free part; the typed widthMm becomes
    // 300.0.
    EXPECT_NE(text.find("  \"modeWrapMethods\": {\n"
                        "    \"a\": \"mirror\",\n"
                        "    \"b\": {\n"
                        "      \"a\": [\n"
                        "        true,\n"
                        "        \"s\"\n"
                        "      ],\n"
                        "      \"z\": 1\n"
                        "    }\n"
                        "  },\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\"widthMm\": 300.0,"), std::string::npos);
    EXPECT_EQ(text.back(), '}');
}

TEST_F(SettingsStore, SaveRefusesBadArgumentsAndLeavesTheFile) {
    // A known file is stored first, so that a write by a refused save would show as a difference
    // from kDefaultPretty.
    ASSERT_TRUE(save_settings(ctx, default_settings()).ok());
    std::string base(kRequiredOnly, sizeof kRequiredOnly - 2);
    // Cutting the text before "feather" lets a case supply its own value; the two braces at its
    // end close the settings and the arguments. The last two cases show the order of errors: an
    // empty markerConfig fails while it is being read, before the missing canvasConfig is noticed,
    // whereas missing members are reported after the object has been read.
    const std::pair<std::string, std::string> cases[] = {
        {R"({})",
         "invalid args `settings` for command `save_settings`: command save_settings "
         "missing required key settings"},
        {R"({"settings":)" + base.substr(0, base.rfind("\"feather\"")) + R"("feather":3.5}})",
         "invalid args `settings` for command `save_settings`: invalid type: floating point "
         "`3.5`, expected u32"},
        {R"({"settings":)" + base.substr(0, base.rfind("\"feather\"")) + R"("feather":-1}})",
         "invalid args `settings` for command `save_settings`: invalid value: integer `-1`, "
         "expected u32"},
        {R"({"settings":{"feather":3,"markerConfig":{}}})",
         "invalid args `settings` for command `save_settings`: missing field `showCutLines`"},
        {R"({"settings":{"feather":3}})",
         "invalid args `settings` for command `save_settings`: missing field `canvasConfig`"},
    };
    for (const auto& [args, error] : cases) {
        SCOPED_TRACE(args);
        EXPECT_EQ(run_command(ctx, "save_settings", args), "error:" + error);
        EXPECT_EQ(on_disk(), kDefaultPretty);
    }
}

TEST_F(SettingsStore, RecentFilesMoveToTheFrontAndStopAtTwenty) {
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(add_recent_file(ctx, "/p" + std::to_string(i)).ok());
    }
    EXPECT_EQ(run_command(ctx, "get_recent_files"), R"(ok:["/p3","/p2","/p1"])");
    // An entry already in the list moves to the front and is not added again, so the length stays
    // at three.
    EXPECT_EQ(run_command(ctx, "add_recent_file", R"({"filePath":"/p1"})"),
              R"(ok:["/p1","/p3","/p2"])");
    // Exact bytes decide: another case or a redundant "./" is another entry.
    EXPECT_EQ(run_command(ctx, "add_recent_file", R"({"filePath":"/P1"})"),
              R"(ok:["/P1","/p1","/p3","/p2"])");
    EXPECT_EQ(run_command(ctx, "add_recent_file", R"({"filePath":"/./p1"})"),
              R"(ok:["/./p1","/P1","/p1","/p3","/p2"])");
    // An empty path is accepted as an entry like the others.
    EXPECT_EQ(run_command(ctx, "add_recent_file", R"({"filePath":""})"),
              R"(ok:["","/./p1","/P1","/p1","/p3","/p2"])");

    AppSettings many = default_settings();
    // Thirty entries exceed the limit of twenty, which adding enforces and saving does not. After
    // one more is added, "/new" and the first nineteen, "/many0" to "/many18", remain.
    for (int i = 0; i < 30; ++i) many.recent_files.push_back("/many" + std::to_string(i));
    ASSERT_TRUE(save_settings(ctx, many).ok());
    EXPECT_EQ(get_recent_files(ctx).value().size(), 30u) << "a save stores what it is given";
    auto after = add_recent_file(ctx, "/new");
    ASSERT_TRUE(after.ok());
    ASSERT_EQ(after->size(), 20u);
    EXPECT_EQ(after->front(), "/new");
    EXPECT_EQ(after->back(), "/many18");
    // The returned list must be the one that was stored.
    EXPECT_EQ(load_settings_or_default(ctx)->recent_files, *after);

    EXPECT_EQ(run_command(ctx, "add_recent_file", R"({"filePath":5})"),
              "error:invalid args `filePath` for command `add_recent_file`: invalid type: "
              "integer `5`, expected a string");
}

TEST_F(SettingsStore, RecentFileKeepsTheRestOfTheRecordAndAsideAnUnparsableFile) {
    AppSettings s = default_settings();
    s.theme = "light";
    s.active_calibration_profile_id = "cal-1";
    ASSERT_TRUE(save_settings(ctx, s).ok());
    ASSERT_TRUE(add_recent_file(ctx, "/x.jpg").ok());
    auto back = load_settings_or_default(ctx);
    EXPECT_EQ(back->theme, "light");
    EXPECT_EQ(back->active_calibration_profile_id, std::optional<std::string>("cal-1"));

    // The closing brace is missing, so this file does not parse.
    put(R"({"canvasConfig": "hand-edited and broken")");
    ASSERT_TRUE(add_recent_file(ctx, "/y.jpg").ok());
    // The unparsable file contributes nothing, not even "/x.jpg" from before; the list starts
    // again with the new entry. The old bytes are kept next to it under the added suffix ".bad".
    EXPECT_EQ(get_recent_files(ctx).value(), std::vector<std::string>{"/y.jpg"});
    EXPECT_EQ(read_file(file().string() + ".bad").value(),
              R"({"canvasConfig": "hand-edited and broken")");
}

TEST_F(SettingsStore, ExistingFileKeepsItsPermissions) {
    ASSERT_TRUE(save_settings(ctx, default_settings()).ok());
    // Adding an entry rewrites the file, and the mode set here must come through that. The mask
    // 07777 below removes the file type bits and leaves the permissions.
    ASSERT_EQ(::chmod(file().c_str(), 0640), 0);
    ASSERT_TRUE(add_recent_file(ctx, "/a").ok());
    struct stat st {};
    ASSERT_EQ(::stat(file().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// Adding reads the list, changes it and writes it back. If these steps of two threads overlapped,
// one thread would store a list without the other's entry and the total would fall below twenty.
TEST_F(SettingsStore, TwoThreadsAddingAtOnceLoseNothing) {
    constexpr int kEach = 10;  // two threads stay within the twenty kept
    auto add = [this](const char* prefix) {
        for (int i = 0; i < kEach; ++i) {
            ASSERT_TRUE(add_recent_file(ctx, prefix + std::to_string(i)).ok());
        }
    };
    // Different prefixes keep the entries distinct, so none is merged with one of the other
    // thread.
    std::thread a(add, "/a"), b(add, "/b");
    a.join();
    b.join();
    auto recent = get_recent_files(ctx);
    ASSERT_TRUE(recent.ok());
    EXPECT_EQ(recent->size(), 2u * kEach);
}

TEST_F(SettingsStore, ReadersNeverSeeAHalfWrittenFile) {
    AppSettings big = default_settings();
    // About 400 kB of entries make a write long enough for a read to fall into it. Saving does not
    // cut the list to twenty, so all 2000 are stored.
    for (int i = 0; i < 2000; ++i) big.recent_files.push_back(std::string(200, 'x'));
    ASSERT_TRUE(save_settings(ctx, big).ok());
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (int i = 0; i < 30; ++i) ASSERT_TRUE(save_settings(ctx, big).ok());
        stop = true;
    });
    int reads = 0;
    while (!stop) {
        auto s = load_settings_or_default(ctx);
        ASSERT_TRUE(s.ok());
        // The size is the real check: a half-written file would not parse and would read as the
        // default record, which is a success with an empty list.
        ASSERT_EQ(s->recent_files.size(), 2000u) << "a reader saw a partial file";
        ++reads;
    }
    writer.join();
    // Guards against a run in which the writer finished before the first read and nothing was
    // tested.
    EXPECT_GT(reads, 0);
}

TEST_F(SettingsStore, UnknownHomeAndUncreatableFolderAreReported) {
    // A plain file takes the place of the data folder, so the folder below it cannot be created
    // and ENOTDIR, error 20, is reported.
    std::ofstream(ctx.root() / "data") << "not a folder";
    for (const char* command : {"load_settings", "get_recent_files"}) {
        EXPECT_EQ(run_command(ctx, command),
                  "error:Failed to create dir: Not a directory (os error 20)");
    }
}

}  // namespace
}  // namespace tvq

namespace tvq {
namespace {

// Balanced empty arrays, for example "[[]]" for 2 levels.
std::string nested_arrays(int levels) {
    return std::string(levels, '[') + std::string(levels, ']');
}

// The settings object itself is level 1, so 126 arrays inside it reach 127 and are read, while 127
// arrays reach 128 and are refused. As with other unusable text, the refusal shows as the default
// record, with feather 3 in place of 7.
TEST_F(SettingsStore, ModeWrapMethodsNestsAtMost127LevelsCountingTheSettingsObject) {
    const std::string base(kRequiredOnly, sizeof kRequiredOnly - 2);
    put(base + R"(,"modeWrapMethods":)" + nested_arrays(126) + "}");
    auto deepest = load_settings_or_default(ctx);
    ASSERT_TRUE(deepest.ok());
    EXPECT_EQ(deepest->feather, 7u) << "126 levels inside the settings object read";

    put(base + R"(,"modeWrapMethods":)" + nested_arrays(127) + "}");
    EXPECT_EQ(load_settings_or_default(ctx).value(), default_settings());

    // What a save accepts, a later read accepts too.
    const std::string too_deep =
        R"({"settings":)" + base + R"(,"modeWrapMethods":)" + nested_arrays(127) + "}}";
    EXPECT_TRUE(run_command(ctx, "save_settings", too_deep).starts_with("error:"));
    // The arguments wrap the settings in one more object, which makes 128 levels in the whole
    // text. The save still succeeds, so that outer object does not count towards the limit, and
    // the stored file stays within what loading accepts.
    const std::string deep_ok =
        R"({"settings":)" + base + R"(,"modeWrapMethods":)" + nested_arrays(126) + "}}";
    ASSERT_EQ(run_command(ctx, "save_settings", deep_ok), "ok:null");
    EXPECT_EQ(load_settings_or_default(ctx)->feather, 7u);
}

}  // namespace
}  // namespace tvq

// Every command that reads a file the user names, given a FIFO, a device, a folder, a link to
// a device or a file that claims to be endless in place of a photo or a store file, answers at
// once with the reason instead of waiting or reading until memory runs out.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands/dispatcher.h"
#include "support/answers.h"
#include "support/fake_context.h"
#include "support/image_files.h"
#include "support/page_args.h"
#include "support/test_images.h"
#include "utils/app_data.h"
#include "utils/atomic_file.h"

namespace tvq {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using testing::page_args;

// One file to aim a command at. `name` is relative to the folder it was made in, and `reason` is a
// piece of text the answer must contain, not the whole answer.
struct SpecialFile {
    const char* kind;
    std::string name;
    std::string reason;  // what the answer says about the file
};

// Makes each kind of file under `dir`, named `stem` + `extension`; kinds that cannot be made
// here (a device node without root) are left out.
std::vector<SpecialFile> make_special_files(const fs::path& dir, const std::string& stem,
                                            const std::string& extension) {
    std::vector<SpecialFile> files;
    // The file is created while the `made` argument is evaluated, so by the time the lambda runs
    // it only records the result. The name is built twice, in the path and again here, and the two
    // must agree: stem "photo", kind "fifo" and extension ".jpg" give "photo-fifo.jpg" and the
    // reason "photo-fifo.jpg is not a regular file".
    auto add = [&](const char* kind, bool made, std::string reason_tail) {
        const std::string name = stem + "-" + kind + extension;
        if (made) files.push_back({kind, name, name + reason_tail});
    };
    const std::string not_regular = " is not a regular file";
    // Opening a FIFO for reading blocks until a writer appears, which is the wait these tests look
    // for. mkfifo also fails when the name is taken, and the kind would then silently drop out, so
    // each call within one folder needs its own stem and extension.
    add("fifo", ::mkfifo((dir / (stem + "-fifo" + extension)).c_str(), 0600) == 0, not_regular);
    add("device",
        ::mknod((dir / (stem + "-device" + extension)).c_str(), S_IFCHR | 0600, makedev(1, 5)) == 0,
        not_regular);
    std::error_code ec;
    // The reason expects the link's own name and not that of the device behind it. A check that
    // looks only at the link itself, without following it, would not learn that the target is a
    // device.
    fs::create_symlink("/dev/zero", dir / (stem + "-link" + extension), ec);
    add("link", !ec, not_regular);
    {
        // This one is a regular file, so a check of the file type lets it through and only its
        // size can stop it. ftruncate sets the length without writing data, so the file takes up
        // almost no disk space. The cast widens the shift beyond int: 1 << 40 is 1099511627776,
        // the number in the reason, and the two must change together.
        const fs::path sparse = dir / (stem + "-endless" + extension);
        FileDescriptor fd(::open(sparse.c_str(), O_WRONLY | O_CREAT, 0600));
        add("endless", fd.get() >= 0 && ::ftruncate(fd.get(), off_t(1) << 40) == 0,
            " is too large: 1099511627776 bytes");
    }
    // The folder bypasses `add` because its reason is the system's error text, which carries no
    // file name. create_directory resets `ec` when it succeeds, so a link that failed above does
    // not hide the folder.
    fs::create_directory(dir / (stem + "-folder" + extension), ec);
    if (!ec) files.push_back({"folder", stem + "-folder" + extension, "Is a directory"});
    return files;
}

// `place` edits the arguments that page_args supplies, so the file under test becomes the input
// and anything the command writes would land in `out_dir`. Commands without an output ignore the
// last parameter.
struct ReadingCommand {
    const char* name;
    std::function<void(json&, const std::string& source, const std::string& out_dir)> place;
};

// Runs every combination of extension, file kind and command: with all five kinds available that
// is 4 x 5 x 11 = 220 calls, and 176 without the device node. One context serves them all, so a
// call that hung or left something behind could also disturb the later ones.
TEST(SpecialFiles, EveryReadingCommandAnswersAtOnceWithTheReason) {
    testing::TempDir dir;
    testing::FakeContext ctx;
    const std::string out = (dir / "out").string();
    fs::create_directory(out);
    const ReadingCommand commands[] = {
        {"load_image", [](json& a, auto& s, auto&) { a["path"] = s; }},
        {"generate_thumbnail", [](json& a, auto& s, auto&) { a["path"] = s; }},
        {"generate_source_preview", [](json& a, auto& s, auto&) { a["path"] = s; }},
        {"generate_filmstrip_thumbnail", [](json& a, auto& s, auto&) { a["path"] = s; }},
        // Without the page's own source preview these read the file.
        {"prepare_canvas",
         [](json& a, auto& s, auto&) {
             a["imagePath"] = s;
             a.erase("sourcePreview");
         }},
        {"prepare_assembly_view",
         [](json& a, auto& s, auto&) {
             a["imagePath"] = s;
             a.erase("sourcePreview");
         }},
        {"export_canvas",
         [](json& a, auto& s, auto& o) {
             a["imagePath"] = s;
             // The target lies inside `out`, so a print written in spite of the bad source shows
             // up in the emptiness check at the end.
             a["outputPath"] = o + "/print.jpg";
         }},
        {"export_triptych",
         [](json& a, auto& s, auto& o) {
             a["imagePath"] = s;
             a["outputDir"] = o;
         }},
        {"batch_process",
         [](json& a, auto& s, auto& o) {
             a["jobs"][0]["inputPath"] = s;
             a["jobs"][0]["outputDir"] = o;
         }},
        {"export_multi_panel",
         [](json& a, auto& s, auto& o) {
             a["imagePath"] = s;
             a["outputDir"] = o;
         }},
        {"upload_logo", [](json& a, auto& s, auto&) { a["sourcePath"] = s; }},
    };
    // The extension is part of every file name, so each pass creates new files in the same folder
    // and never meets the FIFO of the pass before.
    for (const std::string extension : {".jpg", ".tif", ".png", ".heic"}) {
        for (const SpecialFile& file : make_special_files(dir.path(), "photo", extension)) {
            const std::string source = (dir / file.name).string();
            for (const ReadingCommand& command : commands) {
                SCOPED_TRACE(std::string(command.name) + " of " + file.name);
                // The arguments are fetched anew for each call, so an edit made for one file or
                // command does not leak into the next.
                json args = page_args(command.name);
                command.place(args, source, out);
                const auto started = std::chrono::steady_clock::now();
                const std::string answer = testing::dispatch_and_wait(
                    ctx, command.name, args.dump(), std::chrono::seconds(30));
                // The limit of 10 s is shorter than the 30 s passed to the call. An answer that
                // arrives after 12 s therefore fails here, yet its text is still checked below,
                // because EXPECT does not end the test.
                EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
                EXPECT_NE(answer.find(file.reason), std::string::npos) << answer;
                // A batch reports the job's failure in its summary; every other call fails.
                EXPECT_EQ(answer.rfind(
                              command.name == std::string("batch_process") ? "ok:" : "error:", 0),
                          0u)
                    << answer;
            }
        }
    }
    // Checked once after all passes, so a single stray output of any command fails the test. The
    // folder is created before the loops because is_empty reports an error for a missing one.
    EXPECT_TRUE(fs::is_empty(out)) << "nothing was written";
    auto logos = app_data_subdir(ctx, "logos", "logos");
    ASSERT_TRUE(logos.ok());
    // Not even a lock file may be here, while the store test below does find one after its logo
    // commands. The upload must therefore turn down the source before it touches the logo store.
    EXPECT_TRUE(fs::is_empty(*logos)) << "no logo copy stays";
}

// Unlike the commands above, both collage commands must succeed here, once with the file as the
// background and once as a frame. The time limit matters most: leaving a picture out must not mean
// waiting on it first.
TEST(SpecialFiles, ACollageLeavesOutAPictureThatIsNoRegularFileAtOnce) {
    // A collage draws the pictures it can read and leaves the others out.
    testing::TempDir dir;
    testing::FakeContext ctx;
    const std::string out = (dir / "out").string();
    fs::create_directory(out);
    for (const SpecialFile& file : make_special_files(dir.path(), "picture", ".jpg")) {
        const std::string source = (dir / file.name).string();
        for (const char* command : {"prepare_collage_preview", "export_collage"}) {
            for (bool background : {false, true}) {
                SCOPED_TRACE(std::string(command) + " of " + file.name +
                             (background ? " as the background" : " as a frame"));
                json args = page_args(command);
                // This has to be a reference, since a copy would take the edits below and leave
                // `args` unchanged.
                json& collage = args["collageConfig"];
                if (background) {
                    collage["backgroundImagePath"] = source;
                } else {
                    // The collage is cut down to a single frame, so the file under test is the
                    // only frame picture. json::array turns the braces into a list with one
                    // element. Both commands take the frame from the preview's arguments, so they
                    // are tested with the same one.
                    collage["items"] = json::array(
                        {page_args("prepare_collage_preview")["collageConfig"]["items"][0]});
                    collage["items"][0]["imagePath"] = source;
                }
                args["logoProfile"] = nullptr;
                // Writing through operator[] would add the key to a command that has none, so only
                // arguments that already hold an output path are changed.
                if (args.contains("outputPath")) args["outputPath"] = out + "/collage.jpg";
                const auto started = std::chrono::steady_clock::now();
                const std::string answer =
                    testing::dispatch_and_wait(ctx, command, args.dump(), std::chrono::seconds(30));
                EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
                // Only the start of the answer is printed on failure, since a successful answer
                // may be long.
                EXPECT_EQ(answer.rfind("ok:", 0), 0u) << answer.substr(0, 300);
            }
        }
    }
}

// The source is a good photo in these cases, so the refusal can only come from the target. The
// test compares each answer in full, then checks that the special files are still what they were.
TEST(SpecialFiles, NoWriterReplacesATargetThatIsNoRegularFile) {
    testing::TempDir dir;
    testing::FakeContext ctx;
    const fs::path photo = dir / "photo.jpg";
    ASSERT_TRUE(
        testing::write_bytes(photo, testing::encode_jpeg(testing::gradient_image(600, 400), 90)));
    fs::create_directory(dir / "set");
    // In both sets the FIFO stands in the place of the second of three panels. A writer that
    // checks each target just before writing it would already have left the first panel behind,
    // which the count of entries below would reveal.
    ASSERT_EQ(::mkfifo((dir / "set" / "photo_part2of3.jpg").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((dir / "set" / "photo_100x200mm_teil2von3.jpg").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((dir / "print.jpg").c_str(), 0600), 0);
    // A writer that renames a finished file over its target would replace this link, and one that
    // opens it would write into the device. Both must be refused, and the link is checked again
    // below.
    fs::create_symlink("/dev/null", dir / "null.jpg");
    struct Case {
        const char* command;
        std::function<void(json&)> place;
        std::string answer;
    } cases[] = {
        {"export_canvas",
         [&](json& a) {
             a["imagePath"] = photo.string();
             a["outputPath"] = "/dev/null";
         },
         "error:Failed to write file: /dev/null is not a regular file"},
        {"export_canvas",
         [&](json& a) {
             a["imagePath"] = photo.string();
             a["outputPath"] = (dir / "null.jpg").string();
         },
         "error:Failed to write file: " + (dir / "null.jpg").string() + " is not a regular file"},
        {"export_triptych",
         [&](json& a) {
             a["imagePath"] = photo.string();
             a["outputDir"] = (dir / "set").string();
             a["crop"] = nullptr;  // the recorded one is for a larger photo
         },
         "error:Failed to write file: " + (dir / "set" / "photo_part2of3.jpg").string() +
             " is not a regular file"},
        {"export_multi_panel",
         [&](json& a) {
             a["imagePath"] = photo.string();
             a["outputDir"] = (dir / "set").string();
             a["multiPanelConfig"]["panels"] = json::array();
             a["panelRects"] = json::array();
             // The three panels cover the 600 x 400 photo exactly: x is 0, 200 and 400, each 200
             // wide and 400 high. The size of 100 x 200 mm appears in the file name, and index 1
             // is the panel called teil2von3, where the FIFO waits.
             for (int i = 0; i < 3; ++i) {
                 a["multiPanelConfig"]["panels"].push_back(
                     {{"index", i}, {"widthMm", 100}, {"heightMm", 200}});
                 a["panelRects"].push_back(
                     {{"index", i}, {"x", 200 * i}, {"y", 0}, {"width", 200}, {"height", 400}});
             }
         },
         "error:Failed to write file: " + (dir / "set" / "photo_100x200mm_teil2von3.jpg").string() +
             " is not a regular file"},
        {"export_collage", [&](json& a) { a["outputPath"] = "/dev/null"; },
         "error:Failed to write file: /dev/null is not a regular file"},
        {"export_calibration_pattern",
         [&](json& a) { a["outputPath"] = (dir / "print.jpg").string(); },
         "error:Failed to save pattern: " + (dir / "print.jpg").string() +
             " is not a regular file"},
    };
    for (const Case& c : cases) {
        // The answer serves as the label because export_canvas occurs twice and its name alone
        // would not tell the cases apart.
        SCOPED_TRACE(c.answer);
        json args = page_args(c.command);
        c.place(args);
        EXPECT_EQ(testing::dispatch_and_wait(ctx, c.command, args.dump()), c.answer);
    }
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    // is_symlink looks at the link itself, so this fails if a regular file has taken its place.
    EXPECT_TRUE(fs::is_symlink(dir / "null.jpg"));
    EXPECT_TRUE(fs::is_fifo(dir / "print.jpg"));
    // The two entries are the FIFOs made above. This count has to come before the batch part,
    // which adds a third FIFO to the same folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "set"), fs::directory_iterator()), 2)
        << "no panel of the refused set was written";

    // A batch job aimed at a FIFO fails alone, named in the batch's summary.
    const fs::path batch_target = dir / "set" / "photo_canvas_300x200_mirror.jpg";
    ASSERT_EQ(::mkfifo(batch_target.c_str(), 0600), 0);
    json batch = page_args("batch_process");
    batch["jobs"][0]["inputPath"] = photo.string();
    batch["jobs"][0]["outputDir"] = (dir / "set").string();
    const std::string answer = testing::dispatch_and_wait(ctx, "batch_process", batch.dump());
    EXPECT_EQ(answer.rfind("ok:", 0), 0u) << answer;
    EXPECT_NE(answer.find(batch_target.string() + " is not a regular file"), std::string::npos)
        << answer;
    EXPECT_TRUE(fs::is_fifo(batch_target));
}

// Puts a FIFO in the place of each store file in turn and runs the commands that use it. Those
// that need its content must report a read failure, those that only write must report a write
// failure, and the FIFO must survive both.
TEST(SpecialFiles, AStoreFileThatIsNoRegularFileIsReportedNotWaitedOn) {
    testing::TempDir dir;
    testing::FakeContext ctx;
    auto data = app_data_dir(ctx);
    ASSERT_TRUE(data.ok());
    auto logos = app_data_subdir(ctx, "logos", "logos");
    auto presets = app_data_subdir(ctx, "presets", "presets");
    ASSERT_TRUE(logos.ok() && presets.ok());
    // A logo that would import; the store's FIFO stops it before any copy is made.
    const fs::path logo = dir / "logo.png";
    ASSERT_TRUE(testing::write_png(logo, testing::patterned(8, 8, PixelLayout::Rgba8)));
    json upload_args = page_args("upload_logo");
    upload_args["sourcePath"] = logo.string();
    // `file` is where the FIFO goes, `args` is the finished argument text, and `answer_start` is
    // compared with the beginning of the answer only. Several cases share a file, which works
    // because the loop removes the FIFO after each one.
    struct Case {
        fs::path file;
        const char* command;
        std::string args;
        std::string answer_start;
    } cases[] = {
        {*data / "settings.json", "load_settings", "{}", "error:Read failed: "},
        {*data / "settings.json", "add_recent_file", R"({"filePath":"/a.jpg"})",
         "error:Read failed: "},
        {*data / "calibration_profiles.json", "list_calibration_profiles", "{}",
         "error:Read failed: "},
        {*data / "calibration_profiles.json", "save_calibration_profile",
         page_args("save_calibration_profile").dump(), "error:Read failed: "},
        {*data / "calibration_profiles.json", "set_calibration_profile_orientation",
         page_args("set_calibration_profile_orientation").dump(), "error:Read failed: "},
        {*data / "calibration_profiles.json", "delete_calibration_profile",
         page_args("delete_calibration_profile").dump(), "error:Read failed: "},
        {*logos / "profiles.json", "list_logos", "{}", "error:Read failed: "},
        {*logos / "profiles.json", "update_logo", page_args("update_logo").dump(),
         "error:Read failed: "},
        {*logos / "profiles.json", "delete_logo", page_args("delete_logo").dump(),
         "error:Read failed: "},
        {*logos / "profiles.json", "upload_logo", upload_args.dump(), "error:Read failed: "},
        {*data / "collage_templates.json", "list_collage_templates", "{}",
         "error:Failed to read templates file: "},
        {*data / "collage_templates.json", "save_collage_template",
         page_args("save_collage_template").dump(), "error:Failed to read templates file: "},
        {*data / "collage_templates.json", "delete_collage_template",
         page_args("delete_collage_template").dump(), "error:Failed to read templates file: "},
        {*data / "settings.json", "get_recent_files", "{}", "error:Read failed: "},
        // An unreadable entry of the presets folder is skipped, as an unparsable one is.
        {*presets / "user-1.json", "list_presets", "{}", "ok:"},
        // Saving reads nothing that blocks and replaces no FIFO.
        {*presets / (page_args("save_preset")["preset"]["id"].get<std::string>() + ".json"),
         "save_preset", page_args("save_preset").dump(), "error:Write failed: "},
        {*data / "settings.json", "save_settings", page_args("save_settings").dump(),
         "error:Write failed: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // mkfifo fails on an existing name, so the test stops here if an earlier command left a
        // regular file at this path.
        ASSERT_EQ(::mkfifo(c.file.c_str(), 0600), 0);
        const auto started = std::chrono::steady_clock::now();
        const std::string answer =
            testing::dispatch_and_wait(ctx, c.command, c.args, std::chrono::seconds(30));
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
        EXPECT_EQ(answer.rfind(c.answer_start, 0), 0u) << answer;
        // A listing that skips the entry succeeds and has no reason to give, so the file name is
        // looked for only in failures.
        if (c.answer_start != "ok:") {
            EXPECT_NE(answer.find(c.file.filename().string() + " is not a regular file"),
                      std::string::npos)
                << answer;
        }
        EXPECT_TRUE(fs::is_fifo(c.file)) << "the FIFO is left alone";
        fs::remove(c.file);
    }
    // The lock file is what the logo commands leave behind, even when they fail. The comparison is
    // exact, so a copied logo or a new profiles.json would fail it.
    EXPECT_EQ(testing::names_in(*logos), std::vector<std::string>{".profiles.json.lock"})
        << "no logo copy stays";
}

}  // namespace
}  // namespace tvq

/*
 * Exercises the reading of HEIC pictures, which an external heif-convert turns into JPEG copies
 * kept in a per-user folder under TMPDIR. Most tests put a shell script in its place that logs its
 * runs, so the number of log lines tells whether a copy was reused or made again. On top of the
 * conversion itself they check image information, the export commands and the memory estimate of a
 * batch, which all work from the same kept copy. PATH and TMPDIR belong to the whole process, so
 * they have to be restored after each test. The last test uses the real tools and is skipped where
 * heif-enc cannot run.
 */
#include "commands/image_load/heic.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>

#include "commands/batch/batch_process.h"
#include "commands/image_load/image_info.h"
#include "commands/image_load/previews.h"
#include "support/answers.h"
#include "support/fake_context.h"
#include "support/image_files.h"
#include "support/page_args.h"
#include "support/test_images.h"
#include "utils/subprocess.h"

namespace tvq {
namespace {

namespace fs = std::filesystem;

// Puts a fake heif-convert first on PATH and the temporary folder in a private place. The
// fake copies a prepared JPEG to its target (its fifth argument, after "-q 95 --") and logs
// each call; `behaviour` can make it fail instead.
class HeicTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The values are copied into strings because setenv below may invalidate the pointers from
        // getenv. An unset variable is remembered as an empty string.
        old_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        old_tmp_ = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
        fs::create_directories(dir_ / "bin");
        fs::create_directories(dir_ / "tmp");
        jpeg_ = testing::encode_jpeg(testing::gradient_image(40, 30));
        ASSERT_TRUE(testing::write_bytes(dir_ / "converted.jpg", jpeg_));
        write_converter("ok");
        // The old PATH stays behind the fake's folder, since the script itself still needs cp.
        setenv("PATH", ((dir_ / "bin").string() + ":" + old_path_).c_str(), 1);
        setenv("TMPDIR", (dir_ / "tmp").c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", old_path_.c_str(), 1);
        if (old_tmp_.empty()) {
            unsetenv("TMPDIR");
        } else {
            setenv("TMPDIR", old_tmp_.c_str(), 1);
        }
    }

    // Replaces the script, so a test can change the behaviour between two conversions. The log
    // line is written before the behaviour is chosen, and failed runs therefore count as calls
    // too. With "ok" the script also checks its leading arguments and exits with 3 if they differ
    // from what the copy step relies on.
    void write_converter(const std::string& behaviour) {
        const auto script = dir_ / "bin" / "heif-convert";
        std::ofstream out(script, std::ios::trunc);
        out << "#!/bin/sh\n"
            << "echo \"$*\" >> '" << (dir_ / "calls.log").string() << "'\n";
        if (behaviour == "fail") {
            out << "echo 'bad file' >&2\necho 'line two' >&2\nexit 1\n";
        } else if (behaviour == "silent") {
            out << "exit 0\n";
        } else if (behaviour == "multi") {
            // The suffix is cut off and a number put in: for a target x.jpg the script writes
            // x-1.jpg and x-2.jpg, and x.jpg itself never appears.
            out << "cp '" << (dir_ / "converted.jpg").string() << "' \"${5%.jpg}-1.jpg\"\n"
                << "cp '" << (dir_ / "converted.jpg").string() << "' \"${5%.jpg}-2.jpg\"\n";
        } else {
            out << "[ \"$1 $2 $3\" = '-q 95 --' ] || exit 3\n"
                << "cp '" << (dir_ / "converted.jpg").string() << "' \"$5\"\n";
        }
        // The script must be flushed and closed before it is run: its text may still sit in the
        // buffer, and Linux can refuse to execute a file that is open for writing.
        out.close();
        // A newly created file has no execute permission, and without it the script would not be
        // run.
        fs::permissions(script, fs::perms::owner_all);
    }

    // Counts log lines, one for each run. If the converter has not run yet there is no log, the
    // first getline fails and the result is 0.
    int calls() const {
        std::ifstream in(dir_ / "calls.log");
        int n = 0;
        for (std::string line; std::getline(in, line);) ++n;
        return n;
    }

    // The content is no real HEIC, which is enough because the fake never reads its input. The
    // name may contain folders, as in "a/photo.heic"; they are created first.
    fs::path source(const std::string& name) {
        const auto p = dir_ / name;
        fs::create_directories(p.parent_path());
        EXPECT_TRUE(testing::write_bytes(p, std::string("heic bytes of ") + name));
        return p;
    }

    testing::TempDir root_;
    // Has to stay below root_, since members are initialised in the order they are declared and
    // this one reads root_.
    fs::path dir_ = root_.path();
    std::string old_path_, old_tmp_;
    std::vector<uint8_t> jpeg_;
};

// Walks one source through three requests: the first converts, the second finds the copy and
// leaves the call count at 1, and the third converts again because the source has become newer.
TEST_F(HeicTest, ConvertsOnceAndReusesWhileTheCopyIsNotOlder) {
    const auto src = source("IMG_0001.HEIC");
    auto first = convert_heic(src.string());
    ASSERT_TRUE(first.ok()) << first.error();
    const fs::path target(*first);
    EXPECT_EQ(target.parent_path().filename(), "tolvance_heic-" + std::to_string(getuid()));
    // rfind with position 0 tests for a prefix: the name starts with the stem of the source and a
    // dash.
    EXPECT_EQ(target.filename().string().rfind("IMG_0001-", 0), 0u);
    EXPECT_EQ(target.extension(), ".jpg");
    EXPECT_EQ(testing::read_bytes(target), jpeg_);
    EXPECT_EQ(calls(), 1);
    // Only the copy is left in the folder (no temporary files).
    EXPECT_EQ(std::distance(fs::directory_iterator(target.parent_path()), fs::directory_iterator()),
              1);

    EXPECT_EQ(convert_heic(src.string()).value(), *first);
    EXPECT_EQ(calls(), 1);

    // A source changed after its copy is converted again.
    const auto later = fs::last_write_time(target) + std::chrono::seconds(5);
    // The time is set from that of the copy, not from the clock, so the source is newer by a full
    // 5 seconds however coarse the file times are. The path must stay the same, as the new copy
    // replaces the old one.
    fs::last_write_time(src, later);
    EXPECT_EQ(convert_heic(src.string()).value(), *first);
    EXPECT_EQ(calls(), 2);

    struct stat st {};
    ASSERT_EQ(::stat(target.parent_path().c_str(), &st), 0);
    // Only the owner may list or enter the folder, as it holds copies of the user's pictures.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// Both copies have the stem "photo", so the stem alone cannot name them: the second source would
// be answered with the first one's picture.
TEST_F(HeicTest, SourcesWithOneStemInTwoFoldersGetTheirOwnCopies) {
    const auto a = convert_heic(source("a/photo.heic").string());
    const auto b = convert_heic(source("b/photo.heif").string());
    ASSERT_TRUE(a.ok() && b.ok());
    EXPECT_NE(*a, *b);
    EXPECT_EQ(calls(), 2);
}

// Width and height come from the 40 x 30 JPEG copy; format, file size, name and path must be those
// of the HEIC file the user picked.
TEST_F(HeicTest, ImageInformationReadsTheCopyButNamesTheSource) {
    const auto src = source("IMG_0002.heic");
    auto info = read_image_info(src.string());
    ASSERT_TRUE(info.ok()) << info.error();
    EXPECT_EQ(info->format, "HEIC");
    EXPECT_EQ(info->width, 40u);
    EXPECT_EQ(info->height, 30u);
    EXPECT_EQ(info->file_size_bytes, fs::file_size(src));
    EXPECT_EQ(info->file_name, "IMG_0002.heic");
    EXPECT_EQ(info->path, src.string());
    // A hidden name has no extension and is not converted.
    EXPECT_EQ(resolve_readable_path((dir_ / ".heic").string()).value(), (dir_ / ".heic").string());
    // Other formats pass through unchanged and without a conversion, so the one call counted below
    // is the one read_image_info made.
    EXPECT_EQ(resolve_readable_path("/x/photo.jpg").value(), "/x/photo.jpg");
    EXPECT_EQ(calls(), 1);
}

TEST_F(HeicTest, ConverterFailuresAreReported) {
    const auto src = source("broken.heic");
    // The error carries the whole of the converter's stderr, line breaks included.
    write_converter("fail");
    EXPECT_EQ(convert_heic(src.string()).error(),
              "Failed to read image: heif-convert failed: bad file\nline two\n");
    // Exit code 0 alone is no success; the target must exist as well. That this source is
    // converted anew each time also shows that a failed attempt leaves no copy to reuse.
    write_converter("silent");
    EXPECT_EQ(convert_heic(src.string()).error(),
              "Failed to read image: heif-convert failed: it wrote no image");
    // A file holding several images: the first one is kept, the others removed.
    write_converter("multi");
    auto multi = convert_heic(src.string());
    ASSERT_TRUE(multi.ok()) << multi.error();
    EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(*multi).parent_path()),
                            fs::directory_iterator()),
              1);

    // Points PATH at a folder that was never created, so no converter can be found. A new source
    // is needed here, because broken.heic has a copy by now and would be answered from it.
    setenv("PATH", (dir_ / "empty").c_str(), 1);
    EXPECT_EQ(
        convert_heic(source("other.heic").string()).error(),
        "Failed to read image: HEIC support requires 'libheif-examples'. Install with: sudo apt "
        "install libheif-examples (Ubuntu/Debian) or sudo pacman -S libheif (Arch)");
}

// A leftover is removed only if its name has ".part-" followed by a tag of 16 hex digits, with or
// without a number behind it, and its time is old enough. "IMG_4.part-notatag.jpg" fails the first
// condition and "IMG_2.part-fedcba9876543210.jpg" the second, so both stay.
TEST_F(HeicTest, TemporariesOfAKilledConversionGoOnceADayOld) {
    // Asked for before the leftovers are written, so the clean-up seen below belongs to the
    // conversion that follows.
    auto dir = heic_conversion_dir();
    ASSERT_TRUE(dir.ok()) << dir.error();
    struct Left {
        const char* name;
        bool old;
        bool stays;
    } left[] = {
        {"IMG_1.part-0123456789abcdef.jpg", true, false},
        {"IMG_1.part-0123456789abcdef-2.jpg", true, false},
        {"IMG_2.part-fedcba9876543210.jpg", false, true},  // a conversion running now
        {"IMG_3-0123456789abcdef.jpg", true, true},        // a finished copy
        {"IMG_4.part-notatag.jpg", true, true},
        {"notes.txt", true, true},
    };
    const auto two_days_ago = fs::file_time_type::clock::now() - std::chrono::hours(48);
    for (const Left& l : left) {
        ASSERT_TRUE(testing::write_bytes(*dir / l.name, std::string("x")));
        if (l.old) fs::last_write_time(*dir / l.name, two_days_ago);
    }
    // A folder with a matching name and age has to survive, as the clean-up is for files.
    fs::create_directory(*dir / "old.part-0123456789abcdef.jpg");
    fs::last_write_time(*dir / "old.part-0123456789abcdef.jpg", two_days_ago);

    ASSERT_TRUE(convert_heic(source("photo.heic").string()).ok());
    for (const Left& l : left) EXPECT_EQ(fs::exists(*dir / l.name), l.stays) << l.name;
    EXPECT_TRUE(fs::is_directory(*dir / "old.part-0123456789abcdef.jpg"));
}

TEST_F(HeicTest, RefusesAConversionFolderOthersCanEnter) {
    const auto folder = dir_ / "tmp" / ("tolvance_heic-" + std::to_string(getuid()));
    fs::create_directories(folder);
    // Set explicitly, because the mode of a new folder depends on the umask of whoever runs the
    // tests.
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all);
    const auto failed = convert_heic(source("x.heic").string());
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().rfind("Failed to read image: Failed to create temp dir: ", 0), 0u)
        << failed.error();
    // The folder is checked before the converter starts, so no picture is written where others
    // could reach it.
    EXPECT_EQ(calls(), 0);
    fs::remove(folder);
    // A link in place of the folder is refused as well, even though it leads to a folder of the
    // same user. The open folder is removed first to free the name.
    fs::create_directory_symlink(dir_, folder);
    EXPECT_FALSE(convert_heic(source("x.heic").string()).ok());
}

// Every export of one picture, as the page sends it, from `source` into `out`.
struct ExportCall {
    const char* command;
    // Writes the source and the output place into the arguments, since the commands name these
    // keys differently. The lambdas capture nothing, which is what lets them convert to a plain
    // function pointer.
    void (*place)(nlohmann::json& args, const std::string& source, const std::string& out);
};
const ExportCall kExports[] = {
    {"export_canvas",
     [](nlohmann::json& a, const std::string& s, const std::string& o) {
         a["imagePath"] = s;
         a["outputPath"] = o + "/print.jpg";
         a.erase("crop");
     }},
    {"export_triptych",
     [](nlohmann::json& a, const std::string& s, const std::string& o) {
         a["imagePath"] = s;
         a["outputDir"] = o;
         a.erase("crop");
     }},
    {"batch_process",
     [](nlohmann::json& a, const std::string& s, const std::string& o) {
         a["jobs"][0]["inputPath"] = s;
         a["jobs"][0]["outputDir"] = o;
     }},
    {"export_multi_panel",
     [](nlohmann::json& a, const std::string& s, const std::string& o) {
         a["imagePath"] = s;
         a["outputDir"] = o;
         // The three panels cover the 40 x 30 picture without a gap: 13 + 13 + 14 = 40 columns.
         a["panelRects"] =
             nlohmann::json::parse(R"([{"index":0,"x":0,"y":0,"width":13,"height":30},)"
                                   R"({"index":1,"x":13,"y":0,"width":13,"height":30},)"
                                   R"({"index":2,"x":26,"y":0,"width":14,"height":30}])");
     }},
};

// Keyed by file name, so two folders compare equal exactly when names and bytes agree, whatever
// order the directory is read in.
std::map<std::string, std::vector<uint8_t>> files_in(const fs::path& dir) {
    std::map<std::string, std::vector<uint8_t>> files;
    for (const auto& entry : fs::directory_iterator(dir)) {
        files[entry.path().filename().string()] = testing::read_bytes(entry.path());
    }
    return files;
}

// Runs each command once on a JPEG and once on a HEIC whose copy has the very same bytes. Both
// sources have the stem "photo" and write to folders of their own, so the names of the printed
// files can be compared along with their content.
TEST_F(HeicTest, EveryExportPrintsAHeicAsItsJpegCopy) {
    testing::FakeContext ctx;
    fs::create_directories(dir_ / "jpeg");
    ASSERT_TRUE(testing::write_bytes(dir_ / "jpeg" / "photo.jpg", jpeg_));
    const auto heic = source("heic/photo.heic");
    for (const ExportCall& call : kExports) {
        SCOPED_TRACE(call.command);
        const fs::path out_jpeg = dir_ / "out" / call.command / "jpeg";
        const fs::path out_heic = dir_ / "out" / call.command / "heic";
        fs::create_directories(out_jpeg);
        fs::create_directories(out_heic);
        for (const auto& [from, to] :
             {std::pair{dir_ / "jpeg" / "photo.jpg", out_jpeg}, std::pair{heic, out_heic}}) {
            nlohmann::json args = testing::page_args(call.command);
            call.place(args, from.string(), to.string());
            const std::string answer = testing::dispatch_and_wait(ctx, call.command, args.dump());
            ASSERT_EQ(answer.rfind("ok:", 0), 0u) << answer;
            // An answer can start with "ok:" and still count a failed job, so the count is checked
            // too.
            EXPECT_EQ(answer.find("\"failed\":1"), std::string::npos) << answer;
        }
        const auto printed = files_in(out_jpeg);
        EXPECT_FALSE(printed.empty());
        EXPECT_EQ(files_in(out_heic), printed) << "the same files, byte for byte";
    }
    // The copy the first export made served the others.
    EXPECT_EQ(calls(), 1);
}

TEST_F(HeicTest, AnExportOfAHeicTheConverterRefusesAnswersItsTextAndWritesNothing) {
    testing::FakeContext ctx;
    write_converter("fail");
    const auto heic = source("broken.heic");
    const fs::path out = dir_ / "out";
    fs::create_directories(out);
    for (const ExportCall& call : kExports) {
        SCOPED_TRACE(call.command);
        nlohmann::json args = testing::page_args(call.command);
        call.place(args, heic.string(), out.string());
        const std::string answer = testing::dispatch_and_wait(ctx, call.command, args.dump());
        // Two prefixes stack up here: the export puts "Failed to open image: " in front of the
        // text convert_heic answers with.
        EXPECT_NE(answer.find("Failed to open image: Failed to read image: heif-convert failed: "
                              "bad file"),
                  std::string::npos)
            << answer;
    }
    EXPECT_TRUE(fs::is_empty(out));
}

// The estimate must not start a conversion itself: it is 0 as long as there is no copy, with the
// call count still at 0. Once the copy exists, the HEIC path gives the same figure as the JPEG
// path.
TEST_F(HeicTest, ABatchReservesTheMemoryOfTheKeptCopy) {
    const auto heic = source("photo.heic");
    CanvasConfig canvas;
    canvas.width_mm = 300;
    canvas.height_mm = 200;
    auto reserved = [&](const std::string& path) {
        return batch_job_peak_bytes(path, canvas, 1.0, 1.0, false, ExportFormat::Jpeg);
    };
    EXPECT_EQ(reserved(heic.string()), 0u) << "not converted yet: its job converts it";
    EXPECT_EQ(calls(), 0);
    auto copy = convert_heic(heic.string());
    ASSERT_TRUE(copy.ok()) << copy.error();
    EXPECT_GT(reserved(*copy), 0u);
    EXPECT_EQ(reserved(heic.string()), reserved(*copy));
    EXPECT_EQ(calls(), 1);
}

// The real converter, on a HEIC file made by heif-enc from the same package.
TEST(HeicConversion, WorksWithTheRealConverter) {
    testing::TempDir dir;
    ASSERT_TRUE(testing::write_png(dir / "in.png", testing::patterned(64, 48, PixelLayout::Rgb8)));
    auto made = run_process(
        {"heif-enc", "-q", "60", "-o", (dir / "IMG_7.HEIC").string(), (dir / "in.png").string()});
    // Skips on a machine without a working heif-enc, where there would be no input to convert.
    if (!made || made->exit_code != 0) GTEST_SKIP() << "heif-enc is not usable here";
    const std::string old_tmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    // Sends the copies into the test's own folder. This test does not use the fixture, so it has
    // to save and restore the variable itself.
    setenv("TMPDIR", dir.path().c_str(), 1);
    auto info = read_image_info((dir / "IMG_7.HEIC").string());
    auto previews = make_thumbnail_and_preview((dir / "IMG_7.HEIC").string());
    // Restored before the first ASSERT below, since a failing one returns at once and would leave
    // the changed variable to later tests.
    if (old_tmp.empty()) {
        unsetenv("TMPDIR");
    } else {
        setenv("TMPDIR", old_tmp.c_str(), 1);
    }
    ASSERT_TRUE(info.ok()) << info.error();
    EXPECT_EQ(info->format, "HEIC");
    EXPECT_EQ(info->width, 64u);
    EXPECT_EQ(info->height, 48u);
    ASSERT_TRUE(previews.ok()) << previews.error();
}

}  // namespace
}  // namespace tvq

/*
 * Exercises the triptych export on two levels: direct calls to export_triptych_panels with a
 * TriptychJob, and the export_triptych command sent through dispatch with JSON arguments. Sources
 * are generated gradients whose red value follows from the column, so one decoded pixel tells
 * which strip of the source reached a panel. Finished files are read back with separate readers
 * for JPEG, TIFF and PDF instead of relying on the returned results alone. The refusal, full-disk
 * and kill tests treat the panels as one set and inspect the folder afterwards for changed or
 * stray files. Expected pixel sizes follow from three_faces_row or the fixture's arguments, so
 * changing a dimension there means recomputing them in the tests.
 */
#include "commands/export/triptych_export.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "codecs/jpeg_save.h"
#include "codecs/source_profile.h"
#include "codecs/tiff_messages.h"
#include "commands/dispatcher.h"
#include "records/calibration_profile.h"
#include "records/settings.h"
#include "support/answers.h"
#include "support/fake_context.h"
#include "support/image_files.h"
#include "support/run_program.h"
#include "support/test_images.h"
#include "support/tiny_filesystem.h"
#include "utils/atomic_file.h"

namespace tvq {
namespace {

namespace fs = std::filesystem;

// A row of three 100 x 100 mm faces with 20 mm gaps: 340 mm. Its 1360 x 400 source gives
// 400-pixel panels at 0, 480 and 960 that export at 100 dpi (the source gives 102), so each
// canvas is 394 + 2 x 39 (wrap) + 2 x 20 (back margin) = 512 pixels a side.
CanvasConfig three_faces_row() {
    // Each length is rounded to pixels by itself at 100 dpi: 100 mm is 393.7, so 394; the 10 mm
    // frame is 39.4, so 39; the 5 mm margin is 19.7, so 20. Rounding the 130 mm total would also
    // give 512, but other sizes need not agree.
    CanvasConfig c;
    c.width_mm = 340;
    c.height_mm = 100;
    c.frame_depth_mm = 10;
    c.overlap_mm = 0;
    c.back_margin_mm = 5;
    c.wrap_method = WrapMethod::mirror();
    c.output_dpi = 100;
    return c;
}

// Builds a valid job that the tests then alter one field at a time. The output is a folder, which
// has to exist already; the file names come from the source's stem.
TriptychJob job_for(const fs::path& source, const fs::path& out, ExportFormat format) {
    TriptychJob job;
    job.image_path = source.string();
    job.print.output = out.string();
    job.print.canvas = three_faces_row();
    // Both brace lists are positional. The last two values of export_config are plain bools, so
    // reordering the members of that struct would still compile and silently change what the tests
    // export.
    job.triptych = {3, 20, {}, TriptychMode::Equal};
    job.print.export_config = {format, 90, false, true};
    job.print.label = default_edge_label_config();
    return job;
}

// A JPEG source with the sRGB profile embedded.
fs::path write_source(const fs::path& path, uint32_t w, uint32_t h) {
    // The write is checked with EXPECT because ASSERT can only be used in a function that returns
    // void. After a failed write the path is still returned, and the test goes on to fail at the
    // export.
    auto jpeg = testing::encode_jpeg(testing::gradient_image(w, h));
    EXPECT_TRUE(testing::write_bytes(path, embed_icc_profile(jpeg, builtin_srgb_profile())));
    return path;
}

// Lets a test inspect the failure without first checking that there is one. For a successful
// outcome it returns a static Cancelled error saying "export succeeded", so a comparison with an
// expected error fails with a readable text. The reference may point into the outcome, which
// therefore has to outlive it.
const ExportError& failure_of(const Result<std::vector<ExportResult>, ExportError>& outcome) {
    static const ExportError none{ExportError::Kind::Cancelled, "export succeeded"};
    const ExportError* e = outcome.ok() ? nullptr : &outcome.failure();
    return e ? *e : none;
}

// The red channel of the gradient source at column x of a 1360-wide image.
int source_red(int x) {
    // Integer division, with 1359 as the last column: x = 200 gives 37, x = 680 gives 127 and x =
    // 1160 gives 217. The three panel centres are thus far enough apart that a tolerance of 6
    // cannot confuse them.
    return x * 255 / 1359;
}

// The index counts from 0 while the name counts from 1, so index 5 of 6 becomes "part6of6".
TEST(TriptychFileName, StemPanelNumberAndFormatExtension) {
    struct Case {
        const char* path;
        uint32_t index, count;
        ExportFormat format;
        const char* name;
    };
    // Only the last extension is dropped, and a leading dot does not start one, so ".hidden" stays
    // whole. A path without a file name, or with a name that is not valid UTF-8 such as the lone
    // byte E9, falls back to "output".
    const Case cases[] = {
        {"/photos/holiday.jpg", 1, 3, ExportFormat::Jpeg, "holiday_part2of3.jpg"},
        {"/photos/holiday.jpg", 0, 3, ExportFormat::Tiff, "holiday_part1of3.tiff"},
        {"archive.tar.png", 5, 6, ExportFormat::Pdf, "archive.tar_part6of6.pdf"},
        {"/photos/.hidden", 0, 2, ExportFormat::Jpeg, ".hidden_part1of2.jpg"},
        {"/photos/noext", 1, 2, ExportFormat::Jpeg, "noext_part2of2.jpg"},
        {"/", 0, 2, ExportFormat::Jpeg, "output_part1of2.jpg"},
        {"/photos/caf\xE9.jpg", 0, 2, ExportFormat::Jpeg, "output_part1of2.jpg"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(triptych_file_name(c.path, c.index, c.count, c.format), c.name) << c.path;
}

TEST(TriptychSizeText, NamesThePanel) {
    TriptychPanel p;
    p.width_mm = 380;
    p.height_mm = 600;
    p.index = 1;
    EXPECT_EQ(triptych_size_text(p, 3), "380 x 600 mm (Teil 2/3)");
    // A third of a metre is 333.33 mm, which checks that the text shows whole millimetres although
    // the panel keeps the fraction.
    p.width_mm = 1000.0 / 3;
    p.index = 0;
    EXPECT_EQ(triptych_size_text(p, 3), "333 x 600 mm (Teil 1/3)");
}

TEST(ExportTriptychPanels, JpegPanelsReadBackWithTurboJpeg) {
    testing::TempDir dir;
    const fs::path source = write_source(dir / "holiday.jpg", 1360, 400);
    // A folder apart from the source's, so that the listing below contains nothing but what the
    // export wrote, and a leftover temporary would fail the comparison.
    fs::create_directory(dir / "out");
    auto outcome = export_triptych_panels(job_for(source, dir / "out", ExportFormat::Jpeg));
    ASSERT_TRUE(outcome.ok()) << failure_of(outcome).message();
    const auto& results = outcome.value();
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(testing::names_in(dir / "out"),
              (std::vector<std::string>{"holiday_part1of3.jpg", "holiday_part2of3.jpg",
                                        "holiday_part3of3.jpg"}));
    // Each face starts 480 pixels after the one before (400 of picture and 80 of gap) and its
    // centre lies 200 further on: 0 + 200, 480 + 200, 960 + 200. Were the gaps not skipped, the
    // second and third centres would read 600 and 1000.
    const int centre_x[] = {200, 680, 1160};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const ExportResult& r = results[i];
        // Results come in panel order from the left, so the position in the vector is also the
        // index in the file name.
        EXPECT_EQ(
            r.output_path,
            (dir / "out" / triptych_file_name(source.string(), uint32_t(i), 3, ExportFormat::Jpeg))
                .string());
        EXPECT_EQ(r.format, "JPEG");
        EXPECT_EQ(r.width_px, 512u);
        EXPECT_EQ(r.height_px, 512u);
        const auto bytes = testing::read_bytes(r.output_path);
        // The reported size is compared with the bytes actually on disk, so it has to be that of
        // the finished file, with profile and resolution included.
        EXPECT_EQ(r.file_size_bytes, bytes.size());
        auto decoded = testing::decode_with_turbojpeg(bytes);
        ASSERT_TRUE(decoded.ok);
        EXPECT_EQ(decoded.width, 512);
        EXPECT_EQ(decoded.height, 512);
        EXPECT_EQ(decoded.subsampling, TJSAMP_420);
        // The panel's own strip of the source shows in the middle of its face.
        const size_t mid = (size_t(256) * 512 + 256) * 3;
        EXPECT_NEAR(decoded.rgb[mid], source_red(centre_x[i]), 6);
        // The back margin is white.
        EXPECT_EQ(decoded.rgb[(size_t(5) * 512 + 5) * 3], 255);
        // The source's profile and the export resolution are recorded.
        const std::string text(bytes.begin(), bytes.end());
        EXPECT_NE(text.find("ICC_PROFILE"), std::string::npos);
        // The length is given explicitly because the identifier ends in a NUL, which a plain C
        // string would cut off. After its five bytes come two of version, then the unit at offset
        // 7 and the horizontal density at 8 and 9, high byte first: 0 and 100.
        const size_t jfif = text.find(std::string("JFIF\0", 5));
        ASSERT_NE(jfif, std::string::npos);
        EXPECT_EQ(bytes[jfif + 7], 1) << "dots per inch";
        EXPECT_EQ((bytes[jfif + 8] << 8) | bytes[jfif + 9], 100);
    }
}

TEST(ExportTriptychPanels, TiffPanelsReadBackWithLibtiff) {
    testing::TempDir dir;
    const fs::path source = write_source(dir / "holiday.jpg", 1360, 400);
    auto outcome = export_triptych_panels(job_for(source, dir.path(), ExportFormat::Tiff));
    ASSERT_TRUE(outcome.ok()) << failure_of(outcome).message();
    const auto& results = outcome.value();
    ASSERT_EQ(results.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(results[i].format, "TIFF");
        EXPECT_EQ(fs::path(results[i].output_path).filename(),
                  "holiday_part" + std::to_string(i + 1) + "of3.tiff");
        EXPECT_EQ(results[i].file_size_bytes, fs::file_size(results[i].output_path));
        // Declared before the handle is opened, since libtiff reports through these options for as
        // long as the file is open.
        TiffMessages messages;
        TIFF* tif = TIFFOpenExt(results[i].output_path.c_str(), "r", messages.options());
        ASSERT_NE(tif, nullptr) << messages.error_or("");
        uint32_t w = 0, h = 0;
        float xres = 0;
        uint32_t icc_size = 0;
        void* icc = nullptr;
        // TIFFGetField takes its outputs as untyped variadic arguments, so the compiler checks
        // none of them: sizes must be uint32_t and the resolution float, or the call overwrites
        // memory or yields nonsense.
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
        TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xres);
        // The profile pointer refers to memory owned by the TIFF handle. It must not be freed here
        // and is invalid after TIFFClose.
        EXPECT_EQ(TIFFGetField(tif, TIFFTAG_ICCPROFILE, &icc_size, &icc), 1);
        EXPECT_EQ(icc_size, builtin_srgb_profile().size());
        EXPECT_EQ(w, 512u);
        EXPECT_EQ(h, 512u);
        EXPECT_EQ(xres, 100.0f);
        // Compressed strips are read in order.
        std::vector<uint8_t> row(size_t(w) * 3);
        for (uint32_t y = 0; y <= 256; ++y) ASSERT_EQ(TIFFReadScanline(tif, row.data(), y), 1);
        // After the loop the buffer holds row 256, the middle one, and 200 + 480 * i gives the
        // same centres 200, 680 and 1160 as in the JPEG test.
        EXPECT_NEAR(row[256 * 3], source_red(int(200 + 480 * i)), 6);
        TIFFClose(tif);
    }
}

TEST(ExportTriptychPanels, PdfPanelsPassQpdfAndHaveTheNominalPage) {
    testing::TempDir dir;
    const fs::path source = write_source(dir / "holiday.jpg", 1360, 400);
    auto job = job_for(source, dir.path(), ExportFormat::Pdf);
    // With two panels the row has a single gap, so the width has to change as well: 2 x 100 + 20 =
    // 220 mm keeps the faces square and the page the same in both directions.
    job.triptych.panel_count = 1;     // exported as two panels
    job.print.canvas.width_mm = 220;  // two 100 mm faces and one 20 mm gap
    auto outcome = export_triptych_panels(job);
    ASSERT_TRUE(outcome.ok()) << failure_of(outcome).message();
    const auto& results = outcome.value();
    ASSERT_EQ(results.size(), 2u);
    for (const ExportResult& r : results) {
        SCOPED_TRACE(r.output_path);
        EXPECT_EQ(r.format, "PDF");
        EXPECT_EQ(r.file_size_bytes, fs::file_size(r.output_path));
        auto check = testing::run_program({"qpdf", "--check", r.output_path});
        // Skipping ends the test here, so without qpdf the later checks do not run either. A
        // missing pdfinfo only drops the page size check for that file.
        if (!check.started) GTEST_SKIP() << "qpdf is not installed";
        EXPECT_EQ(check.exit_code, 0) << check.out;
        // The page must come from the millimetres and not from the rounded pixels: 130 mm is 130 /
        // 25.4 x 72 = 368.50 pt, while 512 pixels at 100 dpi would be 368.64 pt and would not
        // match.
        auto info = testing::run_program({"pdfinfo", r.output_path});
        if (!info.started) continue;
        // 100 mm face + 2 x 10 mm frame + 2 x 5 mm back margin = 130 mm = 368.5 pt.
        EXPECT_NE(info.out.find("368.5"), std::string::npos) << info.out;
    }
    EXPECT_EQ(fs::path(results[1].output_path).filename(), "holiday_part2of2.pdf");
}

TEST(ExportTriptychPanels, RefusesBadGeometryBeforeWritingAnything) {
    testing::TempDir dir;
    const fs::path source = write_source(dir / "holiday.jpg", 1360, 400);
    fs::create_directory(dir / "out");
    struct Case {
        const char* name;
        // A plain function pointer is enough because none of the lambdas captures anything. Each
        // one alters a fresh job, so no case affects the next.
        void (*change)(TriptychJob&);
        const char* message;
    };
    const Case cases[] = {
        {"crop of zero width",
         [](TriptychJob& j) {
             j.crop = CropRect{0, 0, 0, 400};
         },
         "Crop area is invalid"},
        {"crop past the right edge",
         [](TriptychJob& j) {
             // One pixel too far: 1 + 1360 = 1361 in a source 1360 wide.
             j.crop = CropRect{1, 0, 1360, 400};
         },
         "Crop area is invalid"},
        {"gaps wider than the row", [](TriptychJob& j) { j.triptych.gap_mm = 200; },
         "Crop area is invalid"},
        {"crop narrower than the panels",
         [](TriptychJob& j) {
             // Two source pixels cannot be shared among three panels, so at least one would be
             // left without a column.
             j.crop = CropRect{0, 0, 2, 400};
         },
         "Crop area is invalid"},
        {"face of 0 mm height", [](TriptychJob& j) { j.print.canvas.height_mm = 0; },
         "Crop area is invalid"},
        {"row of 0 mm", [](TriptychJob& j) { j.print.canvas.width_mm = 0; },
         "Crop area is invalid"},
        {"canvas beyond what the formats hold",
         [](TriptychJob& j) {
             // At 100 dpi, 30000 mm is about 118110 pixels, more than the 65535 that a JPEG header
             // can state for a side.
             j.print.canvas.width_mm = 30000;
             j.print.canvas.height_mm = 30000;
             j.crop = CropRect{0, 0, 1360, 400};
         },
         "Canvas too large: "},
        {"no output folder", [](TriptychJob& j) { j.print.output.clear(); },
         "Failed to write file: no output folder given"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto job = job_for(source, dir / "out", ExportFormat::Jpeg);
        c.change(job);
        auto outcome = export_triptych_panels(job);
        ASSERT_FALSE(outcome.ok());
        // Searching with rfind from position 0 can only match at the start, which makes this a
        // prefix test. It is needed because some messages go on with details after the fixed part.
        EXPECT_EQ(failure_of(outcome).message().rfind(c.message, 0), 0u)
            << failure_of(outcome).message();
        EXPECT_TRUE(testing::names_in(dir / "out").empty());
    }
    // The parent folder is listed too, so a file written beside the output folder would also be
    // noticed.
    EXPECT_EQ(testing::names_in(dir.path()), (std::vector<std::string>{"holiday.jpg", "out"}));
}

TEST(ExportTriptychPanels, UnreadableSourceIsAnOpenError) {
    testing::TempDir dir;
    auto outcome =
        export_triptych_panels(job_for(dir / "missing.jpg", dir.path(), ExportFormat::Jpeg));
    EXPECT_EQ(failure_of(outcome).kind, ExportError::Kind::OpenImage);
    EXPECT_EQ(failure_of(outcome).message().rfind("Failed to open image: ", 0), 0u);
}

TEST(ExportTriptychPanels, ATargetThatIsNoRegularFileRefusesTheSetBeforeAnyPanel) {
    testing::TempDir dir;
    const fs::path source = write_source(dir / "holiday.jpg", 1360, 400);
    fs::create_directory(dir / "out");
    // The obstacle sits at the last panel's name on purpose: if targets were checked one by one
    // while writing, the first two panels would already exist. A FIFO also shows up an export that
    // simply opens its target, as opening one for writing blocks until a reader comes.
    ASSERT_EQ(::mkfifo((dir / "out" / "holiday_part3of3.jpg").c_str(), 0600), 0);
    auto outcome = export_triptych_panels(job_for(source, dir / "out", ExportFormat::Jpeg));
    EXPECT_EQ(failure_of(outcome).message(),
              "Failed to write file: " + (dir / "out" / "holiday_part3of3.jpg").string() +
                  " is not a regular file");
    EXPECT_EQ(testing::names_in(dir / "out"), std::vector<std::string>{"holiday_part3of3.jpg"});
}

TEST(ExportTriptychPanels, AFullDiskLeavesTheEarlierSetWholeAndNoNewFile) {
    // Uncompressed, each 512 x 512 panel takes 786 KB: two fit on the disk, the third does not.
    testing::TinyFileSystem disk(1800);
    if (!disk.available()) GTEST_SKIP() << disk.why();
    // The source stays off the small disk, where it would take room meant for the panels.
    testing::TempDir dir;
    const fs::path source = write_source(dir / "holiday.jpg", 1360, 400);
    TriptychJob job = job_for(source, disk.path(), ExportFormat::Tiff);
    // With compression the smooth gradient would shrink and all three panels might fit.
    job.print.export_config.tiff_compression = false;
    const std::vector<std::string> names = {"holiday_part1of3.tiff", "holiday_part2of3.tiff",
                                            "holiday_part3of3.tiff"};

    // Into an empty folder, and over an earlier export's whole set.
    for (bool earlier_set : {false, true}) {
        SCOPED_TRACE(earlier_set ? "over an earlier set" : "into an empty folder");
        // The second pass relies on the first having left the disk empty. The old files are only a
        // few bytes long, so the space still runs out at the third panel.
        if (earlier_set) {
            for (const auto& name : names) {
                ASSERT_TRUE(write_file_atomic(disk / name, "an older print of " + name).ok());
            }
        }
        auto outcome = export_triptych_panels(job);
        const std::string message = failure_of(outcome).message();
        EXPECT_EQ(failure_of(outcome).kind, ExportError::Kind::Write) << message;
        EXPECT_NE(message.find("No space left on device"), std::string::npos) << message;
        EXPECT_TRUE(message.ends_with("; no file of the set was written")) << message;
        // Comparing the whole listing also catches temporaries that the failed export did not
        // clean up.
        EXPECT_EQ(testing::names_in(disk.path()), earlier_set ? names : std::vector<std::string>{});
        if (earlier_set) {
            for (const auto& name : names) {
                EXPECT_EQ(read_file(disk / name).value(), "an older print of " + name);
            }
        }
    }
}

// An export killed at a random moment, over an earlier set: afterwards each panel file is
// the earlier one or a whole new one, and new ones only as the first of the set's renames.
TEST(ExportTriptychPanels, AKillAtAnyMomentLeavesTheOldSetOrTheNewOne) {
    testing::TempDir dir;
    const fs::path source = write_source(dir / "holiday.jpg", 1360, 400);
    fs::create_directory(dir / "out");
    const TriptychJob job = job_for(source, dir / "out", ExportFormat::Jpeg);
    const std::vector<std::string> names = {"holiday_part1of3.jpg", "holiday_part2of3.jpg",
                                            "holiday_part3of3.jpg"};
    // Restores the earlier set, runs one export in a child process and returns once that child is
    // gone. A delay of zero means no kill, and then the export must succeed. The ASSERT lines
    // leave only this lambda, not the test.
    auto run_child = [&](std::chrono::microseconds kill_after) {
        for (const auto& name : names) {
            ASSERT_TRUE(write_file_atomic(dir / "out" / name, "older " + name).ok());
        }
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child has to end through _Exit: returning would run the rest of the test a second
        // time and destroy the parent's temporary folder, and a normal exit would flush output
        // buffers copied from the parent.
        if (pid == 0) {
            // Only this child's own pool runs exports: the test process forks before any.
            std::_Exit(export_triptych_panels(job) ? 0 : 1);
        }
        if (kill_after.count() > 0) {
            std::this_thread::sleep_for(kill_after);
            ::kill(pid, SIGKILL);
        }
        int status = 0;
        // Waiting makes sure the child has stopped writing before the files are read. The status
        // is not checked after a kill, because the export may have finished first; the signal is
        // harmless then, as the process id stays taken until this wait.
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        if (kill_after.count() == 0) {
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
    };
    // How long one export takes here, so that the kills fall all over it.
    const auto started = std::chrono::steady_clock::now();
    run_child(std::chrono::microseconds(0));
    const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - started);

    // A fixed seed repeats the same sequence of random numbers, though the delays still scale with
    // the measured duration.
    std::mt19937 rng(20270105);
    int old_sets = 0, new_sets = 0, part_way = 0, temporaries = 0;
    for (int run = 0; run < 60; ++run) {
        // Delays run from 1 microsecond to about 1.2 times a whole export, so some kills come
        // after its end: with 200000 measured, the range is 1 to 240001. The leading 1 keeps the
        // delay from being 0, which would mean no kill.
        run_child(std::chrono::microseconds(1 + rng() % uint32_t(whole.count() * 12 / 10 + 1)));
        std::vector<bool> is_new;
        for (const auto& name : names) {
            auto read = read_file(dir / "out" / name);
            // A missing or unreadable file becomes an empty string, which is neither the old
            // content nor a whole JPEG, so it fails the check below.
            const std::string bytes = read ? *read : std::string();
            const bool old = bytes == "older " + name;
            // A new panel is a whole JPEG: it starts and ends with its markers.
            const bool whole_jpeg =
                bytes.size() > 4 && bytes.starts_with("\xFF\xD8") && bytes.ends_with("\xFF\xD9");
            EXPECT_TRUE(old || whole_jpeg) << name << " in run " << run;
            // The flags stand in name order, and the check below wants them descending: new, new,
            // old passes, while old, new, new fails.
            is_new.push_back(!old);
        }
        // The renames go in name order: a new file after an old one means a mixed set.
        EXPECT_TRUE(std::is_sorted(is_new.begin(), is_new.end(), std::greater<>())) << run;
        const auto fresh = std::count(is_new.begin(), is_new.end(), true);
        (fresh == 0 ? old_sets : fresh == 3 ? new_sets : part_way)++;
        // Nothing but the set's files and, killed while the set took its hidden names, the
        // program's own temporaries, which a later write removes once they are a day old.
        for (const std::string& name : testing::names_in(dir / "out")) {
            const bool of_set = std::find(names.begin(), names.end(), name) != names.end();
            EXPECT_TRUE(of_set || name.starts_with(".tolvance-tmp-")) << name;
            if (!of_set) {
                ++temporaries;
                // Removed at once so that the next run does not count the same temporary again.
                fs::remove(dir / "out" / name);
            }
        }
    }
    std::cout << "kills: " << old_sets << " left the earlier set, " << new_sets << " the new one, "
              << part_way << " stopped during the renames; " << temporaries
              << " temporaries left\n";
    // Shows that some kills did land before the renames; otherwise the runs would prove little.
    // Each of the 60 runs falls into one of the three counts, so the last check allows 14 part-way
    // sets (14 x 4 = 56) and fails at 15.
    EXPECT_GT(old_sets, 0);
    // Written one after another in place, a set would be mixed by most kills that fall into
    // the export; put in place at once, only by those that fall into its last few renames.
    EXPECT_LT(part_way * 4, old_sets + new_sets + part_way);
}

TEST(ExportTriptychPanels, NeverWritesOverTheSource) {
    testing::TempDir dir;
    // A source named like an earlier export's panel, exported into its own folder.
    const fs::path source = write_source(dir / "holiday_part1of3.jpg", 1360, 400);
    const auto before = testing::read_bytes(source);
    auto outcome = export_triptych_panels(job_for(source, dir.path(), ExportFormat::Jpeg));
    ASSERT_TRUE(outcome.ok()) << failure_of(outcome).message();
    // The suffix is added to the whole stem even if that already ends in one. This is what keeps
    // the first panel apart from the source, which has the same folder and extension.
    EXPECT_EQ(fs::path(outcome.value()[0].output_path).filename(), "holiday_part1of3_part1of3.jpg");
    EXPECT_EQ(testing::read_bytes(source), before);
}

TEST(ExportTriptychPanels, EdgeLabelDrawsOnlyWhenEnabled) {
    testing::TempDir dir;
    const fs::path source = write_source(dir / "holiday.jpg", 1360, 400);
    // Exports the set and counts the dark bytes in the lowest 50 rows of the middle panel. Bytes
    // are counted, not pixels, so a black pixel adds three.
    auto back_margin_ink = [&](bool enabled) {
        auto job = job_for(source, dir.path(), ExportFormat::Tiff);
        // 15 mm is 59 pixels, so the 50 rows examined lie wholly inside the margin and the wrapped
        // picture cannot add dark bytes. With the usual 5 mm they would reach into the wrap.
        job.print.canvas.back_margin_mm = 15;
        job.print.label.enabled = enabled;
        auto outcome = export_triptych_panels(job);
        EXPECT_TRUE(outcome.ok()) << failure_of(outcome).message();
        TiffMessages messages;
        TIFF* tif = TIFFOpenExt(outcome.value()[1].output_path.c_str(), "r", messages.options());
        EXPECT_NE(tif, nullptr);
        if (!tif) return 0;
        uint32_t w = 0, h = 0;
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
        std::vector<uint8_t> row(size_t(w) * 3);
        int dark = 0;
        // The bottom back margin, where the label goes by default.
        for (uint32_t y = 0; y < h; ++y) {
            // Rows above the margin are read as well, though not examined, because compressed
            // strips have to be decoded in order.
            EXPECT_EQ(TIFFReadScanline(tif, row.data(), y), 1);
            // The canvas is 394 + 2 x 39 + 2 x 59 = 590 pixels high, so rows 540 to 589 count. The
            // subtraction is unsigned and needs a height of at least 50.
            if (y < h - 50) continue;
            for (uint8_t v : row) dark += v < 128;
        }
        TIFFClose(tif);
        return dark;
    };
    EXPECT_EQ(back_margin_ink(false), 0);
    EXPECT_GT(back_margin_ink(true), 100);
}

// Runs the command as a caller would, from JSON arguments to the answer text. GoogleTest builds a
// new fixture for each test, so a calibration profile activated in one does not reach another.
class ExportTriptychCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        // 880 x 600 pixels for 220 x 150 mm is 4 pixels per mm both ways, so the source fits the
        // row without cropping.
        source_ = write_source(dir_ / "wall.jpg", 880, 600);
        fs::create_directory(dir_ / "out");
    }

    // Two 100 x 150 mm faces with a 20 mm gap, each from a 400 x 600 strip of the source.
    std::string call(const std::string& extra = "") {
        nlohmann::json args = {
            {"imagePath", source_.string()},
            {"outputDir", (dir_ / "out").string()},
            {"config",
             {{"widthMm", 220},
              {"heightMm", 150},
              {"frameDepthMm", 10},
              {"overlapMm", 0},
              {"backMarginMm", 5},
              {"wrapMethod", {{"type", "stretch"}}},
              {"outputDpi", 100}}},
            {"triptychConfig",
             {{"panelCount", 2}, {"gapMm", 20}, {"offsetsMm", {1.5}}, {"mode", "custom"}}},
            {"exportConfig", {{"format", "jpeg"}, {"jpegQuality", 80}, {"includeMarkers", true}}},
            {"markerConfig", nlohmann::json::parse(kMarkers)},
        };
        // The merge is shallow: a member given in extra replaces the default one whole, so a
        // changed triptychConfig has to list all its fields. A null is stored as null and does not
        // remove the member.
        if (!extra.empty()) args.update(nlohmann::json::parse(extra));
        testing::Answers answers;
        // Dispatch must accept the command even when its arguments are bad, since those errors
        // arrive through the sink like any other answer.
        EXPECT_TRUE(dispatch(ctx_, "export_triptych", args, answers.sink(0)));
        std::string got = answers.await(0, std::chrono::seconds(60));
        // Checked after the wait, so that a command answering twice is noticed.
        EXPECT_EQ(answers.of(0).size(), 1u);
        return got;
    }

    // Has to run before call(), as it writes the profile file and the settings that the command
    // reads. The profile given must have the id "roll", or the active id points at nothing.
    void activate_profile(const std::string& profiles) {
        fs::path data = ctx_.root() / "data" / "com.tolvance.desktop";
        fs::create_directories(data);
        ASSERT_TRUE(write_file_atomic(data / "calibration_profiles.json", profiles).ok());
        AppSettings s = default_settings();
        s.active_calibration_profile_id = "roll";
        ASSERT_TRUE(save_settings(ctx_, s).ok());
    }

    // Reduces a successful answer to its pixel sizes, each followed by a space, which is why the
    // expected strings end in one. An error comes back unchanged, so that a failed comparison
    // shows its text.
    std::string sizes(const std::string& answer) {
        if (answer.rfind("ok:", 0) != 0) return answer;
        std::string out;
        for (const auto& r : nlohmann::json::parse(answer.substr(3)))
            out += std::to_string(r["widthPx"].get<int>()) + "x" +
                   std::to_string(r["heightPx"].get<int>()) + " ";
        return out;
    }

    static constexpr const char* kMarkers =
        R"({"showCutLines":true,"showFoldLines":true,"showStapleMarks":false,
            "stapleSpacingMm":50,"lineColor":[0,0,255],"lineWidth":2,
            "showImageBorder":false,"showHangingPoints":false,"showPrintDirection":true})";

    testing::TempDir dir_;
    testing::FakeContext ctx_;
    fs::path source_;
};

TEST_F(ExportTriptychCommand, AnswersOneResultPerPanelFromTheLeft) {
    const std::string answer = call();
    // 100 x 150 mm at 100 dpi is 394 x 591, plus 2 x 39 wrap and 2 x 20 back margin; the
    // members in their fixed order.
    std::string expected = "ok:[";
    // Builds the answer as text because parsing it would hide the order of the members. The sizes
    // are read from the files, which exist only after the call above.
    for (size_t i = 0; i < 2; ++i) {
        const fs::path path = dir_ / "out" / ("wall_part" + std::to_string(i + 1) + "of2.jpg");
        expected += std::string(i ? "," : "") + "{\"outputPath\":\"" + path.string() +
                    "\",\"widthPx\":512,\"heightPx\":709,\"fileSizeBytes\":" +
                    std::to_string(fs::file_size(path)) + ",\"format\":\"JPEG\"}";
    }
    EXPECT_EQ(answer, expected + "]");
    EXPECT_TRUE(ctx_.events().empty()) << "no progress events";
}

TEST_F(ExportTriptychCommand, CalibrationAndOrientation) {
    // The wrap is 39.37 x 1.01 = 39.8, so 40, and the margin 19.69 x 1.01 = 19.9, so 20. Crosswise
    // that makes 402 + 120 = 522 by 591 + 120 = 711, reported turned as 711x522; lengthwise it is
    // 394 + 120 = 514 by 602 + 120 = 722, not turned.
    activate_profile(R"([{"id":"roll","name":"Roll","factorLength":1.02,"factorWidth":1.0,)"
                     R"("defaultOrientation":"crosswise"}])");
    // Crosswise from the profile: the length factor widens the picture to 402 x 591, the
    // borders grow by 1 % (40 px wrap, 20 px back margin), and the 522 x 711 canvas is turned.
    EXPECT_EQ(sizes(call()), "711x522 711x522 ");
    // The argument wins: lengthwise puts the length factor on the height (394 x 602).
    EXPECT_EQ(sizes(call(R"({"orientation": "lengthwise"})")), "514x722 514x722 ");
}

TEST_F(ExportTriptychCommand, ArgumentsAreReadBeforeAnyWork) {
    struct Case {
        const char* change;
        const char* answer;
    };
    // Whole messages are compared, so any change of wording shows here. The last case has
    // well-formed arguments and is refused by the export's own geometry check, hence no "invalid
    // args" in its answer.
    const Case cases[] = {
        {R"({"triptychConfig": null})",
         "error:invalid args `triptychConfig` for command `export_triptych`: invalid type: null, "
         "expected struct TriptychConfig"},
        {R"({"triptychConfig": {"panelCount": 3, "gapMm": 0, "offsetsMm": []}})",
         "error:invalid args `triptychConfig` for command `export_triptych`: missing field "
         "`mode`"},
        {R"({"outputDir": 5})",
         "error:invalid args `outputDir` for command `export_triptych`: invalid type: integer "
         "`5`, expected a string"},
        {R"({"markerConfig": null})",
         "error:invalid args `markerConfig` for command `export_triptych`: invalid type: null, "
         "expected struct MarkerConfig"},
        {R"({"feather": -1})",
         "error:invalid args `feather` for command `export_triptych`: invalid value: integer "
         "`-1`, expected u32"},
        {R"({"orientation": "diagonal"})",
         "error:invalid args `orientation` for command `export_triptych`: unknown variant "
         "`diagonal`, expected `lengthwise` or `crosswise`"},
        {R"({"crop": {"x": 0, "y": 0, "width": 0, "height": 600}})", "error:Crop area is invalid"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(call(c.change), c.answer) << c.change;
        // Also guards the following cases: a file left by one would make all later ones fail here.
        EXPECT_TRUE(testing::names_in(dir_ / "out").empty()) << c.change;
    }
}

TEST_F(ExportTriptychCommand, OptionalArgumentsMayBeNull) {
    // A null has to act like an absent argument: the sizes equal those of the plain call, 512 by
    // 591 + 78 + 40 = 709.
    EXPECT_EQ(sizes(call(R"({"edgeLabelConfig": null, "crop": null, "feather": null,
                             "orientation": null})")),
              "512x709 512x709 ");
}

}  // namespace
}  // namespace tvq

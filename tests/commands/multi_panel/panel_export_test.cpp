/*
 * Checks the export of a multi-panel print, from the helpers for file name, size text and crop,
 * through export_panels, to the command with its JSON answer and progress events. The export tests
 * write a source into a temporary folder, run a job on it and look at the returned results and the
 * files in the output folder. The files count as one set: a failure leaves no new file, while a
 * cancelled export keeps the panels already written. Progress callbacks also serve as hooks to
 * cancel or disturb a running export. The seam test joins arrangement and export.
 */
#include "commands/multi_panel/panel_export.h"

#include "commands/export/print_tail.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "codecs/jpeg_save.h"
#include "codecs/source_profile.h"
#include "processing/edge_label.h"
#include "processing/multi_panel.h"
#include "support/answers.h"
#include "support/fake_context.h"
#include "support/image_files.h"
#include "support/image_fixtures.h"
#include "support/print_files.h"
#include "support/run_command.h"
#include "support/run_program.h"
#include "support/test_images.h"
#include "support/tiny_filesystem.h"

namespace tvq {
namespace {

namespace fs = std::filesystem;
using testing::pixel;

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kSand{196, 154, 92};
constexpr Rgb kGrey{230, 230, 230};

// Three 100 x 100 mm panels in a row over a 1200 x 400 source: rectangles of 400 x 400 at
// x 0, 400 and 800 that export at 100 dpi (the source gives 102). Each sheet is 394 (face) +
// 2 x 39 (wrap) + 2 x 59 (back margin) = 590 pixels a side.
MultiPanelConfig three_panels(size_t n = 3) {
    MultiPanelConfig c;
    // The number of panels also changes their scale on the source. Two or three are limited by the
    // height of 400 and get 400 x 400 pixels, but five are 500 x 100 mm and limited by the width:
    // 1200 / 500 = 2.4 pixels per mm, so 240 x 240 each.
    for (size_t i = 0; i < n; ++i) c.panels.push_back({uint32_t(i), 100, 100});
    c.layout = {PanelLayout::Kind::Horizontal, 0};
    c.gap_mm = 0;
    return c;
}

CanvasConfig panel_canvas() {
    CanvasConfig c;
    c.width_mm = 999;  // not used: each panel has its own face
    c.height_mm = 999;
    c.frame_depth_mm = 10;
    c.overlap_mm = 0;
    c.back_margin_mm = 15;
    c.wrap_method = WrapMethod::mirror();
    c.output_dpi = 100;
    return c;
}

// Returns the path so that a source can be written and named in one step, as the member
// initialiser of the fixture below does. Without a profile the JPEG stays as encoded, for the test
// that looks for a profile in the output.
fs::path write_source(const fs::path& path, uint32_t w, uint32_t h, bool with_profile = true) {
    auto jpeg = testing::encode_jpeg(testing::gradient_image(w, h));
    if (with_profile) jpeg = embed_icc_profile(jpeg, builtin_srgb_profile());
    EXPECT_TRUE(testing::write_bytes(path, jpeg));
    return path;
}

// The rectangles are arranged for a source of 1200 x 400, so the file at `source` has to have that
// size. They are fixed at this point: a test that alters the panels afterwards keeps the old
// rectangles.
MultiPanelExportJob job_for(const fs::path& source, const fs::path& out, ExportFormat format,
                            size_t panels = 3) {
    MultiPanelExportJob job;
    job.image_path = source.string();
    job.print.output = out.string();
    job.config = three_panels(panels);
    job.rects = arrange_panels(job.config, 1200, 400, false, 0).rects;
    job.print.canvas = panel_canvas();
    job.print.export_config = {format, 90, false, false};
    job.print.label = default_edge_label_config();
    return job;
}

// Gives a text in both cases, so it can stand after << and inside a comparison. An export that
// succeeds where a failure is expected then shows up as "succeeded" in the test output.
std::string failure_text(const Result<std::vector<ExportResult>, ExportError>& outcome) {
    const ExportError* e = outcome.ok() ? nullptr : &outcome.failure();
    return e ? e->message() : "succeeded";
}

TEST(MultiPanelFileName, StemSizesNumberAndExtension) {
    struct Case {
        const char* path;
        double w, h;
        uint32_t number, total;
        ExportFormat format;
        const char* name;
    };
    // Sizes are rounded to whole millimetres, halves away from zero: 400.5 becomes 401, 399.4
    // becomes 399 and 0.5 becomes 1. The last extension is dropped, so a.b.jpg keeps a.b; a
    // leading dot belongs to the name; and a path without a usable file name falls back to output.
    const Case cases[] = {
        {"/photos/beach.jpg", 400, 400, 2, 3, ExportFormat::Tiff, "beach_400x400mm_teil2von3.tiff"},
        {"/photos/beach.jpg", 400.5, 300, 1, 3, ExportFormat::Jpeg,
         "beach_401x300mm_teil1von3.jpg"},
        {"/photos/beach.jpg", 399.4, 0.5, 3, 3, ExportFormat::Pdf, "beach_399x1mm_teil3von3.pdf"},
        {"/photos/.hidden", 400, 400, 1, 2, ExportFormat::Jpeg, ".hidden_400x400mm_teil1von2.jpg"},
        {"/photos/a.b.jpg", 400, 400, 1, 2, ExportFormat::Jpeg, "a.b_400x400mm_teil1von2.jpg"},
        {"/", 400, 400, 1, 2, ExportFormat::Jpeg, "output_400x400mm_teil1von2.jpg"},
        {"/photos/..", 400, 400, 1, 2, ExportFormat::Jpeg, "output_400x400mm_teil1von2.jpg"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(multi_panel_file_name(c.path, {0, c.w, c.h}, c.number, c.total, c.format), c.name)
            << c.path;
    }
    // The label rounds an exact half to even, the file name away from zero.
    EXPECT_EQ(panel_size_text(400.5, 300, 1, 3), "400 x 300 mm (Teil 1/3)");
    // 401.5 goes up where 400.5 above went down, both to the even neighbour. 299.7 is no half and
    // simply becomes 300.
    EXPECT_EQ(panel_size_text(401.5, 299.7, 3, 3), "402 x 300 mm (Teil 3/3)");
}

TEST(PanelCrop, PullsTheRectangleInsideTheImage) {
    struct Case {
        const char* name;
        PanelSourceRect rect;
        CropRect crop;
    };
    // The image is 1000 x 800. A negative x moves the crop without shortening it, so -30 with a
    // width of 100 gives columns 0 to 99. On the far side the size is cut to what is left: from
    // column 900 there are 100 columns, and from column 999 just one. Even a width of 0 yields one
    // pixel, so the crops here are never empty.
    const Case cases[] = {
        {"inside, halves away from zero", {0, 10.5, 20.4, 100.5, 50}, {11, 20, 101, 50}},
        {"negative x starts at column 0", {0, -30, 0, 100, 50}, {0, 0, 100, 50}},
        {"beyond the right edge: the last column", {0, 2000, 10, 100, 50}, {999, 10, 1, 50}},
        {"width 0: one pixel", {0, 5, 5, 0, 0}, {5, 5, 1, 1}},
        {"wider than the rest of the image", {0, 900, 700, 400, 400}, {900, 700, 100, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CropRect got = panel_crop(c.rect, 1000, 800);
        EXPECT_EQ(got.x, c.crop.x);
        EXPECT_EQ(got.y, c.crop.y);
        EXPECT_EQ(got.width, c.crop.width);
        EXPECT_EQ(got.height, c.crop.height);
    }
}

// The panel diagram's box centres on a 590-pixel sheet: band 59, diagram 88 x 51 pasted turned
// with its left column at 439 and its top row at 535; boxes of 27 pixels at diagram x 4, 31
// and 57, so their centres land on columns 509, 482 and 456 of row 568.
constexpr uint32_t kDiagramRow = 568;
// The turn by 180 degrees reverses the order of the boxes: the first has its centre at diagram
// column 17, which lands on 439 + 87 - 17 = 509, to the right of the others.
constexpr uint32_t kDiagramColumns[] = {509, 482, 456};

TEST(ExportPanels, ThreeTiffPanelsWithLabelAndDiagram) {
    testing::TempDir dir;
    const fs::path source = write_source(dir / "holiday.jpg", 1200, 400);
    auto job = job_for(source, dir.path(), ExportFormat::Tiff);
    job.print.label.enabled = true;
    // At the top the label keeps clear of the diagram in the bottom band, so the two can be
    // checked separately by their pixels.
    job.print.label.position = EdgeLabelPosition::Top;
    job.print.label.fields = {EdgeLabelField::FileName, EdgeLabelField::Format,
                              EdgeLabelField::DpiInfo};
    std::vector<uint32_t> started;
    // Panels may render on several threads, so the callback can run concurrently and needs the
    // lock. The order of the calls is not fixed either, which is why the numbers are sorted before
    // they are compared.
    std::mutex m;
    auto outcome = export_panels(
        job,
        [&](uint32_t n, uint32_t total) {
            std::lock_guard lock(m);
            EXPECT_EQ(total, 3u);
            started.push_back(n);
        },
        nullptr);
    ASSERT_TRUE(outcome.ok()) << failure_text(outcome);
    const auto& results = outcome.value();
    ASSERT_EQ(results.size(), 3u);
    std::sort(started.begin(), started.end());
    EXPECT_EQ(started, (std::vector<uint32_t>{1, 2, 3}));
    // The source lies in the same folder and is therefore in the list. A temporary file left
    // behind by the export would make the list longer.
    EXPECT_EQ(testing::names_in(dir.path()),
              (std::vector<std::string>{"holiday.jpg", "holiday_100x100mm_teil1von3.tiff",
                                        "holiday_100x100mm_teil2von3.tiff",
                                        "holiday_100x100mm_teil3von3.tiff"}));
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const ExportResult& r = results[i];
        EXPECT_EQ(fs::path(r.output_path).filename(),
                  "holiday_100x100mm_teil" + std::to_string(i + 1) + "von3.tiff");
        EXPECT_EQ(r.format, "TIFF");
        EXPECT_EQ(r.file_size_bytes, fs::file_size(r.output_path));
        const auto print = testing::read_tiff_print(r.output_path);
        ASSERT_TRUE(print);
        ASSERT_EQ(print->image.width, 590u);
        ASSERT_EQ(print->image.height, 590u);
        EXPECT_EQ(r.width_px, 590u);
        EXPECT_EQ(r.height_px, 590u);
        EXPECT_EQ(print->x_resolution, 100.0f);
        EXPECT_TRUE(print->has_icc);
        // The panel's own third of the source in the middle of its face.
        const int centre_x = 200 + 400 * int(i);
        // The red of the gradient grows from 0 to 255 over columns 0 to 1199, so the middles of
        // the thirds at 200, 600 and 1000 give 42, 127 and 212. These lie far enough apart that a
        // tolerance of 6 cannot take one panel for another.
        EXPECT_NEAR(pixel(print->image, 295, 295).r, centre_x * 255 / 1199, 6);
        // The diagram marks this panel in sand, the others in grey.
        for (size_t p = 0; p < 3; ++p) {
            EXPECT_EQ(pixel(print->image, kDiagramColumns[p], kDiagramRow), p == i ? kSand : kGrey)
                << "box " << p;
        }
        // The top band holds exactly the label naming this panel.
        RgbImage expected = testing::filled(590, 590, kWhite);
        // The expected band is drawn with the label code itself on a white sheet, with the margin
        // of 59 and the wrap of 39 pixels. The comparison is thus about the right text in the
        // right place, not about the shape of the letters.
        draw_edge_label(expected, 59, 39, 0, 100, job.print.label, "holiday.jpg",
                        "100 x 100 mm (Teil " + std::to_string(i + 1) + "/3)", "100 DPI");
        uint64_t ink = 0, differ = 0;
        for (uint32_t y = 0; y < 59; ++y) {
            for (uint32_t x = 0; x < 590; ++x) {
                ink += pixel(expected, x, y) != kWhite;
                differ += pixel(expected, x, y) != pixel(print->image, x, y);
            }
        }
        // If the expected band were blank, a print without a label would count as equal. The
        // number of label pixels rules that out.
        EXPECT_GT(ink, 100u);
        EXPECT_EQ(differ, 0u);
    }
}

TEST(ExportPanels, JpegPanelsCarryDensityAndTheSourceProfileOnlyWhenItHasOne) {
    for (const bool with_profile : {true, false}) {
        SCOPED_TRACE(with_profile);
        testing::TempDir dir;
        const fs::path source = write_source(dir / "beach.jpg", 1200, 400, with_profile);
        // The output gets a folder of its own, so the source does not count among the three files
        // expected at the end.
        fs::create_directory(dir / "out");
        auto outcome =
            export_panels(job_for(source, dir / "out", ExportFormat::Jpeg), nullptr, nullptr);
        ASSERT_TRUE(outcome.ok()) << failure_text(outcome);
        for (const ExportResult& r : outcome.value()) {
            EXPECT_EQ(r.format, "JPEG");
            const auto bytes = testing::read_bytes(r.output_path);
            const auto decoded = testing::decode_with_turbojpeg(bytes);
            ASSERT_TRUE(decoded.ok);
            EXPECT_EQ(decoded.width, 590);
            EXPECT_EQ(testing::jfif_dpi(bytes), 100u);
            EXPECT_EQ(testing::has_icc_segment(bytes), with_profile);
        }
        EXPECT_EQ(testing::names_in(dir / "out").size(), 3u);
    }
}

TEST(ExportPanels, PdfPageHasThePanelsSize) {
    testing::TempDir dir;
    const fs::path source = write_source(dir / "beach.jpg", 1200, 400);
    auto job = job_for(source, dir.path(), ExportFormat::Pdf, 2);
    job.config.panels[1].width_mm = 50;  // 100 + 50 mm over the same two rectangles
    auto outcome = export_panels(job, nullptr, nullptr);
    ASSERT_TRUE(outcome.ok()) << failure_text(outcome);
    const auto& results = outcome.value();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(fs::path(results[1].output_path).filename(), "beach_50x100mm_teil2von2.pdf");
    // pdfinfo is a separate program that may be absent. The number of results and the file name
    // are checked before it runs, so they are covered even where the page size is not.
    auto info = testing::run_program({"pdfinfo", results[1].output_path});
    if (!info.started) GTEST_SKIP() << "pdfinfo is not installed";
    // 50 + 2 x 10 + 2 x 15 = 100 mm wide, 100 + 50 = 150 mm high: 283.46 x 425.2 pt.
    EXPECT_NE(info.out.find("283.46 x 425.2"), std::string::npos) << info.out;
}

TEST(ExportPanels, CrosswiseScalesByTheCalibrationAndReportsTheTurnedSize) {
    testing::TempDir dir;
    const fs::path source = write_source(dir / "beach.jpg", 1200, 400);
    auto job = job_for(source, dir.path(), ExportFormat::Jpeg, 1);
    // The face is 393.7 pixels a side before calibration: x 1.02 gives 401.6, rounded to 402, and
    // x 0.98 gives 385.8, rounded to 386. Wrap and margin add 2 x 39 + 2 x 59 = 196 without being
    // scaled, which makes 598 and 582.
    job.print.factor_length = 1.02;
    job.print.factor_width = 0.98;
    job.print.crosswise = true;
    auto outcome = export_panels(job, nullptr, nullptr);
    ASSERT_TRUE(outcome.ok()) << failure_text(outcome);
    // Picture 402 across (x 1.02) by 386 down (x 0.98), wrap and margin as before: a sheet of
    // 598 x 582 turned to 582 x 598.
    const ExportResult& r = outcome.value().at(0);
    // The reported size is that of the file after the turn, so the 598 pixels across the picture
    // are now its height.
    EXPECT_EQ(r.width_px, 582u);
    EXPECT_EQ(r.height_px, 598u);
    const auto decoded = testing::decode_with_turbojpeg(testing::read_bytes(r.output_path));
    EXPECT_EQ(decoded.width, 582);
    EXPECT_EQ(decoded.height, 598);
}

TEST(ExportPanels, PairsPanelsAndRectanglesByPosition) {
    testing::TempDir dir;
    const fs::path source = write_source(dir / "beach.jpg", 1200, 400);
    auto job = job_for(source, dir.path(), ExportFormat::Jpeg);
    // This leaves three panels and two rectangles. The surplus panel is not exported, but the
    // total in the file name still counts the panels of the config, hence von3.
    job.rects.pop_back();
    auto outcome = export_panels(job, nullptr, nullptr);
    ASSERT_TRUE(outcome.ok()) << failure_text(outcome);
    const auto& results = outcome.value();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(fs::path(results[1].output_path).filename(), "beach_100x100mm_teil2von3.jpg");

    // An empty list on either side is a success without results, not an error, and no progress is
    // reported.
    for (const bool no_panels : {true, false}) {
        auto empty = job_for(source, dir.path(), ExportFormat::Jpeg);
        if (no_panels) {
            empty.config.panels.clear();
        } else {
            empty.rects.clear();
        }
        int events = 0;
        auto none = export_panels(
            empty, [&](uint32_t, uint32_t) { ++events; }, nullptr);
        ASSERT_TRUE(none.ok()) << failure_text(none);
        EXPECT_TRUE(none.value().empty());
        EXPECT_EQ(events, 0);
    }
}

TEST(ExportPanels, RefusedBeforeAnyFileIsWritten) {
    testing::TempDir dir;
    const fs::path source = write_source(dir / "beach.jpg", 1200, 400);
    fs::create_directory(dir / "out");
    struct Case {
        const char* name;
        std::function<void(MultiPanelExportJob&)> change;
        const char* message;
    };
    // In the two cases that spoil panels[1] or panels[2] the first panel is still valid. They show
    // that the whole set is checked before work on the first panel begins.
    const Case cases[] = {
        {"no output folder", [](MultiPanelExportJob& j) { j.print.output.clear(); },
         "Failed to write file: no output folder given"},
        {"a source that cannot be read",
         [&](MultiPanelExportJob& j) { j.image_path = (dir / "missing.jpg").string(); },
         "Failed to open image: "},
        {"a later panel without area",
         [](MultiPanelExportJob& j) { j.config.panels[2].height_mm = 0; }, "Crop area is invalid"},
        {"a later panel beyond the file formats",
         [](MultiPanelExportJob& j) { j.config.panels[1].width_mm = 30000; }, "Canvas too large: "},
        {"a folder in the place of a later panel's file",
         [&](MultiPanelExportJob&) {
             fs::create_directory(dir / "out" / "beach_100x100mm_teil3von3.jpg");
         },
         "Failed to write file: "},
        {"a folder that does not exist",
         [&](MultiPanelExportJob& j) { j.print.output = (dir / "nowhere").string(); },
         "Failed to write file: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto job = job_for(source, dir / "out", ExportFormat::Jpeg);
        c.change(job);
        int events = 0;
        auto outcome = export_panels(
            job, [&](uint32_t, uint32_t) { ++events; }, nullptr);
        EXPECT_TRUE(failure_text(outcome).starts_with(c.message)) << failure_text(outcome);
        // Clears away the folder that one of the cases creates, so that the output folder can be
        // checked for being empty. For the other cases there is nothing to remove, and fs::remove
        // then just returns false.
        fs::remove(dir / "out" / "beach_100x100mm_teil3von3.jpg");
        EXPECT_TRUE(testing::names_in(dir / "out").empty());
        // A missing output folder is an error and is not created by the export.
        EXPECT_FALSE(fs::exists(dir / "nowhere"));
        // The case name switches this check on: names beginning with "a later" must also have sent
        // no progress. Renaming such a case would drop the check without any sign.
        if (std::string_view(c.name).starts_with("a later")) {
            EXPECT_EQ(events, 0);
        }
    }
}

TEST(ExportPanels, CancelWhilePanelTwoOfFiveRendersOnOneThread) {
    testing::TempDir dir;
    const fs::path source = write_source(dir / "beach.jpg", 1200, 400);
    fs::create_directory(dir / "out");
    auto job = job_for(source, dir / "out", ExportFormat::Jpeg, 5);
    job.rects = arrange_panels(job.config, 1200, 400, false, 0).rects;
    // One thread fixes the order of the panels and lets the callback fill `started` without a
    // lock.
    job.max_threads = 1;
    std::atomic<bool> cancel{false};
    std::vector<uint32_t> started;
    auto outcome = export_panels(
        job,
        [&](uint32_t n, uint32_t) {
            started.push_back(n);
            // The flag goes up as panel 2 starts. That panel is still finished and written, as the
            // file list below shows; panels 3 to 5 do not start.
            if (n == 2) cancel = true;
        },
        &cancel);
    const ExportError* e = outcome.ok() ? nullptr : &outcome.failure();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->kind, ExportError::Kind::Cancelled);
    EXPECT_EQ(started, (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(testing::names_in(dir / "out"),
              (std::vector<std::string>{"beach_100x100mm_teil1von5.jpg",
                                        "beach_100x100mm_teil2von5.jpg"}));
    // The message lists the files that stay in the folder, by name and in panel order.
    EXPECT_EQ(e->message(),
              "Export cancelled; kept the panels already written: beach_100x100mm_teil1von5.jpg, "
              "beach_100x100mm_teil2von5.jpg");
}

TEST(ExportPanels, AFailingPanelStopsTheOthersAndNoneOfTheSetAppears) {
    testing::TempDir dir;
    const fs::path source = write_source(dir / "beach.jpg", 1200, 400);
    fs::create_directory(dir / "out");
    auto job = job_for(source, dir / "out", ExportFormat::Jpeg);
    // With one thread panel 1 comes before panel 2, so the set already has a finished panel when
    // the failure happens.
    job.max_threads = 1;
    // A folder appears in the place of panel 2's file while the export runs: its write fails.
    auto outcome = export_panels(
        job,
        [&](uint32_t n, uint32_t) {
            // The folder has to appear here and not before the call, because a folder that is
            // already there is refused before the export writes anything. By now that check has
            // passed, and the error comes from the write itself.
            if (n == 2) fs::create_directory(dir / "out" / "beach_100x100mm_teil2von3.jpg");
        },
        nullptr);
    EXPECT_TRUE(failure_text(outcome).starts_with("Failed to write file: "))
        << failure_text(outcome);
    EXPECT_TRUE(failure_text(outcome).ends_with("; no file of the set was written"))
        << failure_text(outcome);
    // The one entry left is the folder made by the callback. The file of panel 1 is absent
    // although its turn came first.
    EXPECT_EQ(testing::names_in(dir / "out"),
              std::vector<std::string>{"beach_100x100mm_teil2von3.jpg"});
}

TEST(ExportPanels, AFullDiskLeavesTheEarlierSetWholeAndNoNewFile) {
    // Uncompressed TIFF panels of 1.1 MB each on a disk that holds two of them.
    testing::TinyFileSystem disk(2500);
    // Such a small file system cannot be set up everywhere; the test is then skipped with the
    // reason.
    if (!disk.available()) GTEST_SKIP() << disk.why();
    testing::TempDir dir;
    const fs::path source = write_source(dir / "beach.jpg", 1200, 400);
    auto job = job_for(source, disk.path(), ExportFormat::Tiff);
    // Without compression the size of a panel is fixed by its pixels, 590 x 590 x 3 = 1,044,300
    // bytes plus profile and tags. Compressed, the smooth gradient might shrink enough for all
    // three panels to fit.
    job.print.export_config.tiff_compression = false;
    const std::vector<std::string> names = {"beach_100x100mm_teil1von3.tiff",
                                            "beach_100x100mm_teil2von3.tiff",
                                            "beach_100x100mm_teil3von3.tiff"};
    // With one thread the panels come one after another, with three they can compete for the space
    // at the same time. The outcome has to be the same.
    for (uint32_t threads : {1u, 3u}) {
        for (bool earlier_set : {false, true}) {
            SCOPED_TRACE(std::to_string(threads) + (earlier_set ? " threads, over a set" : ""));
            for (const auto& name : names) {
                if (earlier_set) {
                    // Files under the final names of the set, with a short text that cannot be
                    // mistaken for a TIFF.
                    ASSERT_TRUE(write_file_atomic(disk / name, "older").ok());
                }
            }
            job.max_threads = threads;
            auto outcome = export_panels(job, nullptr, nullptr);
            // The system's own text for a full disk has to reach the message, so the user learns
            // why the export failed.
            EXPECT_NE(failure_text(outcome).find("No space left on device"), std::string::npos)
                << failure_text(outcome);
            EXPECT_TRUE(failure_text(outcome).ends_with("; no file of the set was written"))
                << failure_text(outcome);
            EXPECT_EQ(testing::names_in(disk.path()),
                      earlier_set ? names : std::vector<std::string>{});
            for (const auto& name : names) {
                if (earlier_set) {
                    // The old text shows that a failed export leaves the final names untouched,
                    // even for the panels that did fit on the disk.
                    EXPECT_EQ(read_file(disk / name).value(), "older");
                }
            }
            // Frees the names and the space for the next round, which may be one that starts
            // without an earlier set.
            for (const auto& name : names) fs::remove(disk / name);
        }
    }
}

// The command as the page calls it, with its events.
class PanelExportCommand : public ::testing::Test {
  protected:
    // `extra_args` is appended after markerConfig, so it has to begin with a comma, and it has to
    // supply panelRects. The config holds three panels in every call, so file names end in von3
    // however many rectangles a test passes.
    std::string call(const std::string& extra_args, const std::string& out) {
        return testing::dispatch_and_wait(
            ctx, "export_multi_panel",
            R"({"imagePath":")" + source.string() + R"(","outputDir":")" + out +
                R"(","multiPanelConfig":{"panels":[{"index":0,"widthMm":100,"heightMm":100},)"
                R"({"index":1,"widthMm":100,"heightMm":100},{"index":2,"widthMm":100,"heightMm":100}],)"
                R"("layout":{"type":"horizontal"},"gapMm":0},"canvasConfig":{"widthMm":100,)"
                R"("heightMm":100,"frameDepthMm":10,"overlapMm":0,"backMarginMm":15,"wrapMethod":)"
                R"({"type":"mirror"},"outputDpi":100},"exportConfig":{"format":"jpeg","jpegQuality":)"
                R"(90,"includeMarkers":true,"tiffCompression":false},"markerConfig":{"showCutLines":)"
                R"(true,"showFoldLines":true,"showStapleMarks":false,"stapleSpacingMm":50,)"
                R"("lineColor":[0,0,0],"lineWidth":0.2,"showImageBorder":false,)"
                R"("showHangingPoints":false})" +
                extra_args + "}");
    }

    // Filtered by name, so that an event of another kind does not upset the comparisons below.
    std::vector<std::string> progress_events() const {
        std::vector<std::string> out;
        for (const auto& [name, payload] : ctx.events())
            if (name == "multi-panel-export-progress") out.push_back(payload);
        return out;
    }

    // Members are initialised in the order of their declaration. `source` writes its file into
    // `dir`, so `dir` has to stay ahead of it.
    testing::TempDir dir;
    testing::FakeContext ctx;
    fs::path source = write_source(dir / "beach.jpg", 1200, 400);
};

TEST_F(PanelExportCommand, AnswersResultsInPanelOrderAndSendsProgress) {
    fs::create_directory(dir / "out");
    const std::string rects = R"(,"panelRects":[{"index":0,"x":0,"y":0,"width":400,"height":400},)"
                              R"({"index":1,"x":400,"y":0,"width":400,"height":400}])";
    const std::string answer = call(
        rects +
            R"(,"backsideConfig":{"enabled":true,"logoProfileId":null,"infoText":["x"],"mirrored":false})",
        (dir / "out").string());
    ASSERT_TRUE(answer.starts_with("ok:[")) << answer;
    const std::string first = (dir / "out" / "beach_100x100mm_teil1von3.jpg").string();
    const std::string second = (dir / "out" / "beach_100x100mm_teil2von3.jpg").string();
    // The whole answer is compared, so the results must stand in panel order even if the panels
    // finish in another. The file sizes are read from the disk because they depend on the JPEG
    // encoder.
    EXPECT_EQ(answer, "ok:[{\"outputPath\":\"" + first +
                          "\",\"widthPx\":590,\"heightPx\":590,\"fileSizeBytes\":" +
                          std::to_string(fs::file_size(first)) +
                          ",\"format\":\"JPEG\"},"
                          "{\"outputPath\":\"" +
                          second + "\",\"widthPx\":590,\"heightPx\":590,\"fileSizeBytes\":" +
                          std::to_string(fs::file_size(second)) + ",\"format\":\"JPEG\"}]");
    auto events = progress_events();
    // Unlike the results, the events may arrive out of order. Their total is the three panels of
    // the config, although two rectangles mean that just two panels are exported.
    std::sort(events.begin(), events.end());
    EXPECT_EQ(events,
              (std::vector<std::string>{R"({"panel":1,"total":3})", R"({"panel":2,"total":3})"}));
}

// The middle of the first dark bar across the middle row of an image, going from column `from`
// in `step`s (a mirror wrap repeats it further out); -1 when there is none.
double first_dark_bar(const RgbImage& image, int64_t from, int step) {
    const auto dark = [&](int64_t x) {
        return pixel(image, uint32_t(x), image.height / 2).r < 128;
    };
    // Signed, so that a step to the left of column 0 gives -1 and ends the loops instead of
    // wrapping round. The range is tested before dark() reads the pixel.
    int64_t x = from;
    while (x >= 0 && x < int64_t(image.width) && !dark(x)) x += step;
    const int64_t start = x;
    while (x >= 0 && x < int64_t(image.width) && dark(x)) x += step;
    if (start < 0 || start >= int64_t(image.width)) return -1;
    // x has gone one step too far, so x - step is the last dark column. Dark columns 10 to 13 give
    // (10 + 13) / 2 = 11.5 from either side.
    return (double(start) + double(x - step)) / 2;
}

// The page's journey through the core: the arrangement for the source, then every panel
// exported from it. Where two faces meet on the source, they meet on the wall: a bar drawn on
// that line lies on the fold of both prints, whatever the print takes beyond the face.
TEST(PanelSeams, NeighbouringFacesMeetWhereTheyMeetOnTheSource) {
    struct Case {
        const char* name;
        const char* wrap;
        double overlap_mm;
    };
    for (const Case& c :
         {Case{"mirror with overlap", "mirror", 5}, Case{"mirror", "mirror", 0},
          Case{"stretch with overlap", "stretch", 5}, Case{"image wrap", "imageWrap", 5}}) {
        SCOPED_TRACE(c.name);
        testing::TempDir dir;
        testing::FakeContext ctx;
        const std::string config =
            R"({"panels":[{"index":0,"widthMm":100,"heightMm":100},)"
            R"({"index":1,"widthMm":100,"heightMm":100}],"layout":{"type":"horizontal"},"gapMm":0})";
        // The same overlap text goes to both commands. Likewise the arrangement's image wrap flag
        // and the export's wrap type both come from c.wrap: if the two commands were told
        // different things, the faces would not lie where the arrangement put them.
        const std::string overlap = std::to_string(c.overlap_mm);
        const std::string image_wrap = std::string(c.wrap) == "imageWrap" ? "true" : "false";
        const std::string arranged = testing::run_command(
            ctx, "calculate_panel_arrangement",
            R"({"multiPanelConfig":)" + config +
                R"(,"imageWidth":1000,"imageHeight":400,"frameDepthMm":10,"isImageWrap":)" +
                image_wrap + R"(,"overlapMm":)" + overlap + "}");
        ASSERT_TRUE(arranged.starts_with("ok:")) << arranged;
        // The first three characters are the "ok:" of the answer; the rest is plain JSON.
        const auto rects = nlohmann::json::parse(arranged.substr(3))["rects"];
        ASSERT_EQ(rects.size(), 2u);
        // The panels are alike and without a gap: their faces meet half way between centres.
        const auto centre = [&](size_t i) {
            // Centres are used and not edges, because a rectangle may reach beyond its face for
            // wrap or overlap, by the same amount on both sides.
            return rects[i]["x"].get<double>() + rects[i]["width"].get<double>() / 2;
        };
        const double seam = (centre(0) + centre(1)) / 2;
        RgbImage source = testing::filled(1000, 400, kWhite);
        // A black bar of four columns, two on each side of the seam. A seam at 500 gives columns
        // 498 to 501.
        for (uint32_t x = uint32_t(seam) - 2; x < uint32_t(seam) + 2; ++x)
            for (uint32_t y = 0; y < 400; ++y) std::memset(source.at(x, y), 0, 3);
        ASSERT_TRUE(testing::write_bytes(dir / "wall.jpg", testing::encode_jpeg(source)));

        // The rectangles go into the export exactly as the arrangement answered them, without
        // rounding in between.
        const std::string answer = testing::dispatch_and_wait(
            ctx, "export_multi_panel",
            R"({"imagePath":")" + (dir / "wall.jpg").string() + R"(","outputDir":")" +
                dir.path().string() + R"(","multiPanelConfig":)" + config + R"(,"panelRects":)" +
                rects.dump() +
                R"(,"canvasConfig":{"widthMm":100,"heightMm":100,"frameDepthMm":10,"overlapMm":)" +
                overlap + R"(,"backMarginMm":15,"wrapMethod":{"type":")" + c.wrap +
                R"("},"outputDpi":300},"exportConfig":{"format":"tiff","jpegQuality":90,)"
                R"("includeMarkers":false,"tiffCompression":false},"markerConfig":{)"
                R"("showCutLines":false,"showFoldLines":false,"showStapleMarks":false,)"
                R"("stapleSpacingMm":50,"lineColor":[0,0,0],"lineWidth":0.2}})");
        ASSERT_TRUE(answer.starts_with("ok:")) << answer;
        for (int panel : {1, 2}) {
            SCOPED_TRACE(panel);
            const auto print = testing::read_tiff_print(
                dir / ("wall_100x100mm_teil" + std::to_string(panel) + "von2.tiff"));
            ASSERT_TRUE(print);
            // Taken from the print and not from the 300 in the request, so the check holds for the
            // resolution the export settled on.
            const double dpi = print->x_resolution;
            const auto px = [&](double mm) { return std::round(mm / 25.4 * dpi); };
            // The face begins after the back margin and the frame's side.
            const double left_fold = px(15) + 10 / 25.4 * dpi;
            // At 100 dpi the left fold would lie at 59 + 39.4 = 98.4 and the right one 393.7
            // further on, at 492.1. Panel 1 meets its neighbour at its right fold, panel 2 at its
            // left one.
            const double fold = panel == 1 ? left_fold + 100 / 25.4 * dpi : left_fold;
            // From the middle of the face outwards: the bar where the other panel begins.
            const double bar =
                first_dark_bar(print->image, print->image.width / 2, panel == 1 ? 1 : -1);
            // Margins and crops fall on whole pixels while the folds here are fractions, hence the
            // tolerance of two pixels.
            EXPECT_NEAR(bar, fold, 2.0) << "dpi " << dpi;
        }
    }
}

TEST_F(PanelExportCommand, ArgumentsFailFirstAndTheFlagIsClearedAfterThem) {
    const std::string rects = R"(,"panelRects":[])";
    // Stands for a cancel request that is already set when the command is called.
    ctx.export_control().cancel = true;
    EXPECT_EQ(call(R"(,"panelRects":[[0,1,2,3]])", (dir / "out").string()),
              "error:invalid args `panelRects` for command `export_multi_panel`: invalid length 4, "
              "expected struct PanelSourceRect with 5 elements");
    // The flag is cleared after the arguments have been read, so a call refused for its arguments
    // leaves a cancel request alone.
    EXPECT_TRUE(ctx.export_control().cancel.load()) << "the flag stays as it was";
    EXPECT_TRUE(call(rects + R"(,"orientation":"sideways")", (dir / "out").string())
                    .starts_with("error:invalid args `orientation`"));
    // Empty lists answer [] once the source was decoded; the flag is cleared first.
    EXPECT_EQ(call(rects, (dir / "out").string()), "ok:[]");
    EXPECT_FALSE(ctx.export_control().cancel.load());
    EXPECT_TRUE(progress_events().empty());
    // The output folder is required even when there is nothing to export: this check comes before
    // the empty answer.
    EXPECT_TRUE(call(rects, "").starts_with("error:Failed to write file: "));
}

// An emitter that fails in a way no command expects, as a fault inside a panel would.
class ThrowingContext : public testing::FakeContext {
  public:
    // Progress is reported while a panel is being exported, so throwing here places the exception
    // inside the export without changing the export code. Other events still reach FakeContext.
    Status emit(std::string_view event, std::string_view payload) override {
        if (event == "multi-panel-export-progress") throw std::logic_error("fault in a panel");
        return FakeContext::emit(event, payload);
    }
};

TEST(PanelExportCommandFault, AnExceptionInAPanelAnswersThePanicText) {
    testing::TempDir dir;
    ThrowingContext ctx;
    const fs::path source = write_source(dir / "beach.jpg", 1200, 400);
    // The rectangle is given as a list by position here: index, x, y, width, height.
    const std::string answer = testing::dispatch_and_wait(
        ctx, "export_multi_panel",
        R"({"imagePath":")" + source.string() + R"(","outputDir":")" + dir.path().string() +
            R"(","multiPanelConfig":{"panels":[{"index":0,"widthMm":100,"heightMm":100}],)"
            R"("layout":{"type":"horizontal"},"gapMm":0},"panelRects":[[0,0,0,400,400]],)"
            R"("canvasConfig":{"widthMm":100,"heightMm":100,"frameDepthMm":10,"overlapMm":0,)"
            R"("backMarginMm":15,"wrapMethod":{"type":"mirror"},"outputDpi":100},"exportConfig":)"
            R"({"format":"jpeg","jpegQuality":90,"includeMarkers":false,"tiffCompression":false},)"
            R"("markerConfig":{"showCutLines":false,"showFoldLines":false,"showStapleMarks":false,)"
            R"("stapleSpacingMm":50,"lineColor":[0,0,0],"lineWidth":0.2,"showImageBorder":false,)"
            R"("showHangingPoints":false}})");
    // The exception is caught and turned into a fixed text. Its own message, "fault in a panel",
    // does not reach the answer, and the command still answers instead of ending the process.
    EXPECT_EQ(answer, "error:Multi-panel export thread panicked");
}

}  // namespace
}  // namespace tvq

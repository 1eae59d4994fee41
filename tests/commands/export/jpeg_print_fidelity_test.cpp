// A print from a JPEG is the print of its own decoded pixels: every export that scales a source
// for a print gives the same sheet from a JPEG as from a lossless PNG of that JPEG's decode.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "codecs/image_decode.h"
#include "commands/batch/batch_process.h"
#include "commands/collage/collage_commands.h"
#include "commands/dispatcher.h"
#include "commands/export/export_pipeline.h"
#include "commands/export/triptych_export.h"
#include "commands/multi_panel/panel_export.h"
#include "processing/multi_panel.h"
#include "support/answers.h"
#include "support/fake_context.h"
#include "support/image_files.h"
#include "support/jpeg_fixtures.h"
#include "support/print_files.h"
#include "support/sample_deviation.h"

namespace tvq {
namespace {

namespace fs = std::filesystem;

// A zone plate, 1-3 px checkers and lines and grain side by side, each channel with a phase
// of its own: everything a scaled DCT decode gets wrong.
RgbImage sharp_fixture(uint32_t w, uint32_t h) {
    // The pixels start out undefined, so the loops below have to write all three channels of every
    // one.
    RgbImage img = RgbImage::uninitialized(w, h);
    uint32_t seed = 5;
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            // A fixed start value and unsigned wraparound give the same grain on every run. The
            // seed moves once per pixel, not per channel, so the three channels draw on different
            // bits of one value.
            seed = seed * 1103515245u + 12345u;
            uint8_t* p = img.at(x, y);
            for (int c = 0; c < 3; ++c) {
                // The picture is split into four upright bands, each a quarter of the width: at w
                // = 640, x = 200 gives 200 * 4 / 640 = 1, the checker band.
                const uint32_t band = (x * 4 / w + 4 * (y * 2 / h)) % 4;
                // Cell size runs from 1 to 3 and changes every 40 pixels and with the channel. At
                // x = 80, y = 0, red gets 1 + 2 % 3 = 3 and green 1 + 3 % 3 = 1, so chroma carries
                // fine detail as well as luma.
                const uint32_t cell = 1 + (x / 40 + y / 40 + uint32_t(c)) % 3;
                double v = 0;
                if (band == 0) {
                    const double r2 = double(x) * x + double(y) * y;
                    // The phase grows with the square of the distance from the top left corner, so
                    // the rings get finer outwards. Going down a 640 x 480 picture, the period is
                    // 2w / y, about 2.7 px at the bottom edge. Values stay between 18 and 238, so
                    // clamping never flattens the wave.
                    v = 128 + 110 * std::cos(std::numbers::pi * r2 / (2.0 * w) + c);
                } else if (band == 1) {
                    v = ((x / cell + y / cell) % 2) ? 230 : 25;
                } else if (band == 2) {
                    // The lines turn every 30 rows: even strips divide y and give horizontal
                    // lines, odd strips divide x and give vertical ones. Both directions matter
                    // because 4:2:2 halves chroma in one direction only.
                    v = (((y / 30) % 2 ? x : y) / cell % 2) ? 235 : 20;
                } else {
                    // The shifts are 8, 15 and 22. They skip the lowest bits, which repeat after
                    // very few steps in a generator of this kind.
                    v = double((seed >> (8 + 7 * c)) & 0xFF);
                }
                p[c] = uint8_t(std::clamp(std::lround(v), 0L, 255L));
            }
        }
    }
    return img;
}

// Both files stand for the same pixels, so a difference between their prints comes from how the
// export reads or scales the JPEG, not from JPEG loss.
struct Sources {
    fs::path jpeg;
    fs::path png;  // the JPEG's own decode, losslessly
};

// Encodes the fixture as a JPEG, then decodes that file and stores the result as the PNG. The PNG
// must come from the decode and not from the fixture itself, or compression loss would count as a
// print error. The checks are EXPECT because ASSERT can't be used in a function that returns a
// value; after a failed decode the PNG path is returned without a file behind it.
Sources write_sources(const fs::path& dir, const testing::JpegFixtureLayout& layout) {
    fs::create_directories(dir / "jpeg");
    fs::create_directories(dir / "png");
    Sources s{dir / "jpeg" / "sharp.jpg", dir / "png" / "sharp.png"};
    EXPECT_TRUE(testing::write_bytes(
        s.jpeg, testing::encode_jpeg_fixture(sharp_fixture(640, 480), layout)));
    auto decoded = open_full_image(s.jpeg.string());
    EXPECT_TRUE(decoded.ok());
    if (decoded) {
        EXPECT_TRUE(testing::write_png(s.png, decoded.value()));
    }
    return s;
}

// A 4:3 face `width_mm` wide, frame 10, overlap 2, back margin 6, mirror wrap, at 72 dpi (the
// least an export prints at, so the face's size sets the reduction).
CanvasConfig face(double width_mm) {
    CanvasConfig c;
    c.width_mm = width_mm;
    c.height_mm = width_mm * 0.75;
    c.frame_depth_mm = 10;
    c.overlap_mm = 2;
    c.back_margin_mm = 6;
    c.wrap_method = WrapMethod::mirror();
    c.output_dpi = 72;
    return c;
}

// The comparison reads sheets with read_tiff_print, so every printer here has to write TIFF. A
// lossy output format would also add differences of its own.
constexpr ExportConfig kTiff{ExportFormat::Tiff, 90, false, false};

using testing::Deviation;
using testing::deviation;

// Compares the sheets printed from the JPEG with those from the PNG, file by file in order.
void expect_same_prints(const std::vector<fs::path>& from_jpeg,
                        const std::vector<fs::path>& from_png, const std::string& what) {
    // An ASSERT here leaves only this function, and the calling test goes on to its next case.
    ASSERT_EQ(from_jpeg.size(), from_png.size()) << what;
    // Two empty lists have equal sizes and would skip the loop, passing without a single
    // comparison.
    ASSERT_FALSE(from_jpeg.empty()) << what;
    for (size_t i = 0; i < from_jpeg.size(); ++i) {
        const auto a = testing::read_tiff_print(from_jpeg[i]);
        const auto b = testing::read_tiff_print(from_png[i]);
        ASSERT_TRUE(a && b) << what << " sheet " << i;
        ASSERT_EQ(a->image.width, b->image.width) << what;
        ASSERT_EQ(a->image.height, b->image.height) << what;
        const Deviation d = deviation(a->image, b->image);
        // The three limits catch different errors. A few stray samples may differ by up to 6
        // levels, but a whole sheet one level too bright would pass the first two limits and fail
        // on its mean of 1.
        EXPECT_LE(d.max, 6) << what << " sheet " << i;
        EXPECT_LE(d.p999, 2) << what << " sheet " << i;
        EXPECT_LE(d.mean, 0.25) << what << " sheet " << i;
    }
}

// Directory iteration has no set order, and sheets are compared by position. All paths share the
// same parent, so sorting goes by file name, and the JPEG and PNG runs pair up as long as they
// name their sheets alike.
std::vector<fs::path> sorted_files(const fs::path& dir) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir)) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

struct Layout {
    const char* name;
    testing::JpegFixtureLayout layout;
};
// The last test picks its layout by index, kLayouts[1], so reordering these rows changes what it
// covers.
const Layout kLayouts[] = {
    {"4:2:0", {2, 2, false, 0, 0, false, 92}},
    {"4:2:2", {2, 1, false, 0, 0, false, 92}},
    {"grey", {1, 1, true, 0, 0, false, 92}},
};

TEST(JpegPrintFidelity, TheCanvasExportPrintsTheJpegsOwnPixelsAtEveryReduction) {
    // The 577 x 433 crop at (37, 23) onto the picture (the face and 2 mm a side) at 72 dpi: a
    // 95 mm face reduces it by just over 2, 63 by 3, 45 by just over 4, 32 by 5.6, 21 by just
    // over 8, 13 by 11.7.
    for (const Layout& l : kLayouts) {
        testing::TempDir dir;
        const Sources s = write_sources(dir.path(), l.layout);
        for (double width_mm : {95.0, 63.0, 45.0, 32.0, 21.0, 13.0}) {
            std::vector<fs::path> prints;
            // The JPEG goes first, so prints[0] is its sheet and prints[1] the PNG's.
            for (const fs::path& source : {s.jpeg, s.png}) {
                ExportJob job;
                job.image_path = source.string();
                // Sheets of all widths share one directory. The name joins the extension without
                // its dot and the whole millimetres, as in jpg_95.tiff, so widths in the list must
                // differ in their whole part or one sheet would overwrite another.
                job.print.output = (dir.path() / (source.extension().string().substr(1) + "_" +
                                                  std::to_string(int(width_mm)) + ".tiff"))
                                       .string();
                job.print.canvas = face(width_mm);
                job.print.export_config = kTiff;
                // The crop ends at x = 614 and y = 456, inside the 640 x 480 picture. Its corner
                // is not a multiple of 8 in either direction, so it starts in the middle of a JPEG
                // block, where an offset error after a scaled decode would show.
                job.crop = CropRect{37, 23, 577, 433};
                job.file_name = "sharp";
                auto r = export_canvas_file(job, nullptr, [](uint32_t, std::string_view) {});
                ASSERT_TRUE(r.ok()) << r.error();
                prints.push_back(job.print.output);
            }
            expect_same_prints(
                {prints[0]}, {prints[1]},
                std::string(l.name) + " on a " + std::to_string(int(width_mm)) + " mm face");
        }
    }
}

TEST(JpegPrintFidelity, TheBatchPrintsTheJpegsOwnPixels) {
    for (const Layout& l : kLayouts) {
        testing::FakeContext ctx;
        const Sources s = write_sources(ctx.root(), l.layout);
        for (double width_mm : {44.0, 21.0}) {
            std::vector<fs::path> outputs;
            for (const fs::path& source : {s.jpeg, s.png}) {
                // Each source and width gets a directory of its own, such as out_jpg44, because
                // sorted_files takes everything it finds there as sheets.
                const fs::path out = ctx.root() / ("out_" + source.extension().string().substr(1) +
                                                   std::to_string(int(width_mm)));
                fs::create_directories(out);
                // The config repeats the values of face() by hand, so a change there has to be
                // made here too. The extra braces around the job make "jobs" an array holding one
                // object. No crop is passed, unlike in the canvas test.
                const nlohmann::json args = {
                    {"jobs", {{{"inputPath", source.string()}, {"outputDir", out.string()}}}},
                    {"config",
                     {{"widthMm", width_mm},
                      {"heightMm", width_mm * 0.75},
                      {"frameDepthMm", 10},
                      {"overlapMm", 2},
                      {"backMarginMm", 6},
                      {"wrapMethod", {{"type", "mirror"}}},
                      {"outputDpi", 72}}},
                    {"exportConfig",
                     {{"format", "tiff"},
                      {"jpegQuality", 90},
                      {"includeMarkers", false},
                      {"tiffCompression", false}}},
                    {"markerConfig",
                     {{"showCutLines", false},
                      {"showFoldLines", false},
                      {"showStapleMarks", false},
                      {"stapleSpacingMm", 50},
                      {"lineColor", {0, 0, 0}},
                      {"lineWidth", 0.3}}},
                };
                testing::Answers answers;
                ASSERT_TRUE(dispatch(ctx, "batch_process", args, answers.sink(0)));
                // The answer comes through the sink, separately from dispatch's return value, so
                // the test waits up to 60 seconds for it before listing the output directory.
                // Listing earlier could miss sheets still being written.
                const std::string answer = answers.await(0, std::chrono::seconds(60));
                // rfind with position 0 tests for a prefix only; any other answer fails with its
                // full text shown.
                ASSERT_EQ(answer.rfind("ok:", 0), 0u) << answer;
                outputs.push_back(out);
            }
            expect_same_prints(sorted_files(outputs[0]), sorted_files(outputs[1]),
                               std::string("batch ") + l.name + " on a " +
                                   std::to_string(int(width_mm)) + " mm face");
        }
    }
}

TEST(JpegPrintFidelity, TriptychPanelsMultiPanelsAndCollageItemsPrintTheJpegsOwnPixels) {
    testing::TempDir dir;
    const Sources s = write_sources(dir.path(), kLayouts[1].layout);
    using Printer =
        std::function<std::vector<fs::path>(const fs::path& source, const fs::path& out)>;
    // Each printer takes a source and an existing, empty directory, and returns the sheets it left
    // there in name order. Failures inside are EXPECT because the lambdas return a value; an
    // export that wrote nothing is then stopped by the check for an empty list.
    const std::vector<std::pair<std::string, Printer>> printers = {
        {"triptych",
         [](const fs::path& source, const fs::path& out) {
             TriptychJob job;
             job.image_path = source.string();
             job.print.output = out.string();
             job.print.canvas = face(85);
             // face(85) sets a height of 63.75 mm, replaced here to give a wide strip: 85 / 25 =
             // 3.4, close to the crop's 611 / 180.
             job.print.canvas.height_mm = 25;
             job.triptych = {3, 5, {}, TriptychMode::Equal};
             job.print.export_config = kTiff;
             job.crop = CropRect{13, 101, 611, 180};
             auto r = export_triptych_panels(job);
             EXPECT_TRUE(r.ok()) << r.error();
             return sorted_files(out);
         }},
        {"multi-panel",
         [](const fs::path& source, const fs::path& out) {
             MultiPanelExportJob job;
             job.image_path = source.string();
             job.print.output = out.string();
             for (uint32_t i = 0; i < 3; ++i) job.config.panels.push_back({i, 20, 30});
             job.config.layout = {PanelLayout::Kind::Horizontal, 0};
             // The rectangles are worked out from the panels and layout, so both must be set
             // first. 640 x 480 has to match the fixture size in write_sources.
             job.rects = arrange_panels(job.config, 640, 480, false, 0).rects;
             job.print.canvas = face(999);
             job.print.export_config = kTiff;
             auto r = export_panels(job, {}, nullptr);
             EXPECT_TRUE(r.ok()) << r.error();
             return sorted_files(out);
         }},
        {"collage",
         [](const fs::path& source, const fs::path& out) {
             CollageExportJob job;
             CollageItem a;
             a.id = "a";
             a.image_path = source.string();
             a.width_mm = 12;
             a.height_mm = 10;
             a.opacity = 1;
             // The copy is taken once a is filled in, so b shares its source and opacity and
             // changes only its id, place, size and crop. One sheet thus holds the same picture at
             // two different reductions, one without a crop set and one from a square crop onto a
             // square item.
             CollageItem b = a;
             b.id = "b";
             b.x = 13;
             b.y = 6;
             b.width_mm = 9;
             b.height_mm = 9;
             b.crop_rect = CropRect{101, 57, 333, 333};
             job.collage.items = {a, b};
             job.print.canvas = face(24);
             job.print.export_config = kTiff;
             // The collage is given a file path, while the other two printers pass the directory
             // itself. The file lies inside out, so sorted_files finds it.
             job.print.output = (out / "collage.tiff").string();
             auto r = export_collage_file(job);
             EXPECT_TRUE(r.ok()) << r.error();
             return sorted_files(out);
         }},
    };
    for (const auto& [name, print] : printers) {
        std::vector<std::vector<fs::path>> sheets;
        for (const fs::path& source : {s.jpeg, s.png}) {
            // These are directories in spite of names like triptych.jpg; the extension keeps the
            // two sources' sheets apart.
            const fs::path out = dir.path() / (name + source.extension().string());
            fs::create_directories(out);
            sheets.push_back(print(source, out));
        }
        expect_same_prints(sheets[0], sheets[1], name);
    }
}

}  // namespace
}  // namespace tvq

/*
 * Exports collages to JPEG, TIFF and PDF and checks the size, colours, profile and orientation of
 * what lands on disk, along with the errors for jobs that must be refused. The fixture prepares
 * two one-colour pictures and a complete job; a test changes what it needs in that job, exports,
 * then reads the file back rather than relying on the reported numbers alone. The last test sends
 * JSON through the dispatcher instead, to cover argument errors and the active calibration
 * profile.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "codecs/jpeg_save.h"
#include "codecs/source_profile.h"
#include "commands/collage/collage_commands.h"
#include "commands/dispatcher.h"
#include "records/calibration_profile.h"
#include "records/settings.h"
#include "support/answers.h"
#include "support/fake_context.h"
#include "support/image_files.h"
#include "support/image_fixtures.h"
#include "support/print_files.h"
#include "support/run_program.h"
#include "support/test_images.h"

namespace tvq {
namespace {

namespace fs = std::filesystem;
using testing::filled;
using testing::pixel;

// A JPEG of one colour, with the sRGB profile or without.
std::string write_jpeg(const fs::path& path, Rgb colour, bool with_icc) {
    std::vector<uint8_t> jpeg = testing::encode_jpeg(filled(60, 40, colour), 95);
    if (with_icc) jpeg = embed_icc_profile(jpeg, builtin_srgb_profile());
    EXPECT_TRUE(testing::write_bytes(path, jpeg));
    return path.string();
}

CollageItem item(const std::string& path, double x, double y, double w, double h) {
    CollageItem i;
    i.id = path;
    i.image_path = path;
    i.x = x;
    i.y = y;
    i.width_mm = w;
    i.height_mm = h;
    i.opacity = 1;
    return i;
}

// 200 x 100 mm face, frame 20, overlap 5, back margin 10, mirror wrap, 100 dpi: the face and
// overlap draw 827 x 433 pixels, the 15 mm border adds 59 and the back margin 39 a side.
class CollageExport : public ::testing::Test {
  protected:
    // The pictures fill the face exactly: red covers x from 0 to 100 mm, blue from 100 to 200 mm.
    // Only the blue file carries a profile, so a profile in the output points to the second item.
    void SetUp() override {
        red = write_jpeg(dir / "red.jpg", Rgb{220, 30, 30}, false);
        blue = write_jpeg(dir / "blue.jpg", Rgb{30, 30, 220}, true);
        job.collage.items = {item(red, 0, 0, 100, 100), item(blue, 100, 0, 100, 100)};
        job.print.canvas.width_mm = 200;
        job.print.canvas.height_mm = 100;
        job.print.canvas.frame_depth_mm = 20;
        job.print.canvas.overlap_mm = 5;
        job.print.canvas.back_margin_mm = 10;
        job.print.canvas.wrap_method = WrapMethod::mirror();
        job.print.canvas.output_dpi = 100;
        job.print.export_config.format = ExportFormat::Jpeg;
        job.print.export_config.jpeg_quality = 92;
        job.print.export_config.include_markers = false;
        job.print.output = (dir / "collage.jpg").string();
    }

    // Records a failure and returns an empty result, because GoogleTest's fatal assertions cannot
    // be used in a function that returns a value. The calling test carries on after it.
    ExportResult exported() {
        auto r = export_collage_file(job);
        if (!r) {
            ADD_FAILURE() << r.error();
            return {};
        }
        return r.value();
    }

    RgbImage read_jpeg(const std::string& path) {
        const auto jpeg = testing::decode_with_turbojpeg(testing::read_bytes(path));
        EXPECT_TRUE(jpeg.ok);
        RgbImage img = RgbImage::uninitialized(uint32_t(jpeg.width), uint32_t(jpeg.height));
        std::copy(jpeg.rgb.begin(), jpeg.rgb.end(), img.samples.begin());
        return img;
    }

    testing::TempDir dir;
    std::string red, blue;
    // GoogleTest builds a new fixture object for each test, so changes to this job never reach
    // another test; within one test they add up.
    CollageExportJob job;
};

// The limit is inclusive and applies to each channel: 220 against 212 passes at the default of 8,
// 211 does not. JPEG is lossy, so exact equality would fail.
bool near(Rgb a, Rgb b, int tolerance = 8) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

TEST_F(CollageExport, JpegAtTheOutputResolutionWithTheFirstProfileFound) {
    const ExportResult r = exported();
    EXPECT_EQ(r.output_path, job.print.output);
    EXPECT_EQ(r.width_px, 827u + 2 * 59 + 2 * 39);
    EXPECT_EQ(r.height_px, 433u + 2 * 59 + 2 * 39);
    EXPECT_EQ(r.format, "jpeg");
    EXPECT_EQ(r.file_size_bytes, fs::file_size(job.print.output));
    const auto bytes = testing::read_bytes(job.print.output);
    EXPECT_EQ(testing::jfif_dpi(bytes), 100u);
    EXPECT_TRUE(testing::has_icc_segment(bytes));  // the second item's, the first has none
    const RgbImage img = read_jpeg(job.print.output);
    ASSERT_EQ(img.width, r.width_px);
    // The face starts after the back margin, the border and the 5 mm overlap (20 px).
    const uint32_t face = 39 + 59 + 20;
    // At 100 dpi, 100 pixels are 25.4 mm, inside the red picture, and 500 pixels are 127 mm, past
    // the seam at 100 mm and so inside the blue one. The last point lies in the 39 pixel back
    // margin, which stays white.
    EXPECT_TRUE(near(pixel(img, face + 100, face + 100), Rgb{220, 30, 30}));
    EXPECT_TRUE(near(pixel(img, face + 500, face + 100), Rgb{30, 30, 220}));
    EXPECT_TRUE(near(pixel(img, 10, 10), Rgb{255, 255, 255}));
}

// The factors act on the 827 x 433 pixel picture, while the 196 pixels of border and margin keep
// their size. 827 x 0.98 = 810.46 gives 810; applying the factor twice would give about 794 and
// miss the expected width.
TEST_F(CollageExport, CalibrationScalesTheCollageOnceAndCrosswiseTurnsTheSheet) {
    const struct {
        double length, width;
        bool crosswise;
        uint32_t w, h;  // the sheet before any turn
    } cases[] = {
        {1.0, 1.0, false, 1023, 629},
        // Lengthwise the width factor goes across: 827 x 0.98 and 433 x 1.02 pixels.
        {1.02, 0.98, false, 810 + 196, 442 + 196},
        // Crosswise the length factor goes across.
        {1.02, 0.98, true, 844 + 196, 424 + 196},
        {1.0, 1.0, true, 1023, 629},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.crosswise);
        job.print.factor_length = c.length;
        job.print.factor_width = c.width;
        job.print.crosswise = c.crosswise;
        const ExportResult r = exported();
        // The result reports the sheet before the turn, but a crosswise file has its sides
        // swapped: the last case reports 1023 x 629 and decodes as 629 x 1023.
        EXPECT_EQ(r.width_px, c.w);
        EXPECT_EQ(r.height_px, c.h);
        const RgbImage img = read_jpeg(job.print.output);
        EXPECT_EQ(img.width, c.crosswise ? c.h : c.w);
        EXPECT_EQ(img.height, c.crosswise ? c.w : c.h);
    }
}

TEST_F(CollageExport, TiffAndPdfWithTheirOwnRules) {
    job.print.export_config.format = ExportFormat::Tiff;
    job.print.export_config.tiff_compression = true;
    job.print.output = (dir / "collage.tiff").string();
    ExportResult r = exported();
    EXPECT_EQ(r.format, "tiff");
    const auto tiff = testing::read_tiff_print(job.print.output);
    ASSERT_TRUE(tiff);
    EXPECT_EQ(tiff->image.width, 1023u);
    EXPECT_FLOAT_EQ(tiff->x_resolution, 100);
    EXPECT_TRUE(tiff->has_icc);

    job.collage.items[1].image_path = red;  // no item with a profile
    // This replaces the TIFF written above, and shows that no default profile is added when no
    // source has one.
    r = exported();
    EXPECT_FALSE(testing::read_tiff_print(job.print.output)->has_icc);

    job.print.export_config.format = ExportFormat::Pdf;
    job.print.output = (dir / "collage.pdf").string();
    r = exported();
    EXPECT_EQ(r.format, "pdf");
    auto info = testing::run_program({"pdfinfo", job.print.output});
    if (!info.started) GTEST_SKIP() << "pdfinfo is not installed";
    EXPECT_EQ(info.exit_code, 0);
    // The page is the whole print at its nominal size: 200 + 2 x (20 + 10) mm = 260 mm.
    EXPECT_NE(info.out.find("737.0"), std::string::npos) << info.out;
}

// Both exports go to the same path, so the picture without lines has to be decoded before the
// second export replaces it.
TEST_F(CollageExport, MarkersFollowTheirRecordWhateverIncludeMarkersSays) {
    const ExportResult plain = exported();
    const RgbImage without = read_jpeg(job.print.output);
    job.print.markers.show_cut_lines = true;
    job.print.markers.line_color = {0, 0, 0};
    job.print.markers.line_width = 1;
    job.print.export_config.include_markers = false;
    exported();
    const RgbImage with = read_jpeg(job.print.output);
    ASSERT_EQ(with.width, plain.width_px);
    // The lines are drawn although includeMarkers is off.
    uint64_t darker = 0;
    // Counts pixels whose red channel fell by more than 60, well above JPEG noise. A black line on
    // white counts, as 0 + 60 < 255; over the blue picture it does not, as 60 is not below 30.
    for (uint32_t y = 0; y < with.height; ++y) {
        for (uint32_t x = 0; x < with.width; ++x)
            darker += pixel(with, x, y).r + 60 < pixel(without, x, y).r;
    }
    EXPECT_GT(darker, 100u);
}

TEST_F(CollageExport, RefusesToReplaceItsOwnSourceAndSheetsBeyondTheFormat) {
    job.print.output = red;
    auto r = export_collage_file(job);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "Failed to write file: the output file is one of the collage's images");
    EXPECT_EQ(testing::read_bytes(red).size(), fs::file_size(red));

    // JPEG holds at most 65535 pixels a side. At 10000 dpi the 210 mm of face and overlap alone
    // need 82677, so the export must refuse and leave no file.
    job.print.output = (dir / "huge.jpg").string();
    job.print.canvas.output_dpi = 10000;
    r = export_collage_file(job);
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(r.error().starts_with("Canvas too large: ")) << r.error();
    EXPECT_FALSE(fs::exists(job.print.output));

    // Root ignores permission bits, so the write would succeed there. The resolution goes back to
    // 100 first, or the size check would answer in place of the failed write. Write permission is
    // restored at the end so the directory can be emptied again.
    if (::geteuid() != 0) {
        job.print.canvas.output_dpi = 100;
        fs::create_directories(dir / "locked");
        ::chmod((dir / "locked").c_str(), 0500);
        job.print.output = (dir / "locked" / "c.jpg").string();
        r = export_collage_file(job);
        ASSERT_FALSE(r.ok());
        EXPECT_TRUE(r.error().starts_with("Failed to write file: "));
        ::chmod((dir / "locked").c_str(), 0700);
    }
}

TEST_F(CollageExport, RefusesATiffSheetWhoseSampleCountPassesSixtyFourBits) {
    // 4293443238 x 1432163965 pixels: three samples each would wrap to a few kilobytes.
    job.print.export_config.format = ExportFormat::Tiff;
    // At 1 dpi a length of n x 25.4 mm is n pixels, so the canvas sets the pixel counts directly,
    // and zero sides add nothing to them. Three samples a pixel come to 2^64 + 4394, which 64 bits
    // would hold as 4394.
    job.print.canvas.output_dpi = 1;
    job.print.canvas.width_mm = 4293443238.0 * 25.4;
    job.print.canvas.height_mm = 1432163965.0 * 25.4;
    job.print.canvas.frame_depth_mm = 0;
    job.print.canvas.overlap_mm = 0;
    job.print.canvas.back_margin_mm = 0;
    job.print.output = (dir / "huge.tiff").string();
    const auto r = export_collage_file(job);
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(r.error().starts_with("Not enough memory: ")) << r.error();
    EXPECT_FALSE(fs::exists(job.print.output));
}

// Checks the same figures at the allocation itself, where a wrapped count of 4394 samples would be
// granted and then be far too small for the pixels.
TEST(PixelImageSize, ASampleCountBeyondMemoryIsAnAllocationFailure) {
    EXPECT_THROW(RgbImage::uninitialized(4293443238u, 1432163965u), std::bad_alloc);
}

TEST_F(CollageExport, UnreadableItemsAreLeftOutAndHeicItemsAreConverted) {
    // A converter on PATH that "converts" any HEIC into the green JPEG.
    const std::string green = write_jpeg(dir / "green.jpg", Rgb{30, 200, 30}, false);
    fs::create_directories(dir / "bin");
    fs::create_directories(dir / "tmp");
    {
        // The inner block closes the stream, and so flushes the script, before anything runs it.
        // The script copies the green JPEG to its fifth argument, the place where the caller
        // expects the converted file.
        std::ofstream script(dir / "bin" / "heif-convert");
        script << "#!/bin/sh\ncp '" << green << "' \"$5\"\n";
    }
    fs::permissions(dir / "bin" / "heif-convert", fs::perms::owner_all);
    const std::string old_path = std::getenv("PATH");
    const char* old_tmp = std::getenv("TMPDIR");
    // Both old values are kept as copies, since setenv may invalidate what getenv returned. The
    // new directory goes in front of the old PATH, so this converter is found first and the script
    // can still find cp.
    const std::string saved_tmp = old_tmp ? old_tmp : "";
    setenv("PATH", ((dir / "bin").string() + ":" + old_path).c_str(), 1);
    setenv("TMPDIR", (dir / "tmp").c_str(), 1);
    ASSERT_TRUE(testing::write_bytes(dir / "photo.heic", std::string("heic bytes")));

    job.collage.items[0] = item((dir / "photo.heic").string(), 0, 0, 100, 100);
    job.collage.items[1] = item((dir / "missing.jpg").string(), 100, 0, 100, 100);
    job.collage.background_color = "#000000";
    const ExportResult r = exported();
    setenv("PATH", old_path.c_str(), 1);
    if (saved_tmp.empty()) {
        unsetenv("TMPDIR");
    } else {
        setenv("TMPDIR", saved_tmp.c_str(), 1);
    }
    const RgbImage img = read_jpeg(r.output_path);
    const uint32_t face = 39 + 59 + 20;
    EXPECT_TRUE(near(pixel(img, face + 100, face + 100), Rgb{30, 200, 30}));
    EXPECT_TRUE(near(pixel(img, face + 500, face + 100), Rgb{0, 0, 0}));
}

// The answer is text starting with ok: or error:. The Answers object has to live until await
// returns, because the command replies through its sink.
std::string call(AppContext& ctx, const std::string& args) {
    testing::Answers answers;
    EXPECT_TRUE(dispatch(ctx, "export_collage", CommandArgs::parse(args), answers.sink(0)));
    return answers.await(0);
}

TEST(ExportCollageCommand, ReadsItsArgumentsTakesTheActiveProfileAndIgnoresCancel) {
    testing::TempDir dir;
    testing::FakeContext ctx;
    const std::string out = (dir / "c.jpg").string();
    const std::string canvas =
        R"({"widthMm":100,"heightMm":50,"frameDepthMm":10,"overlapMm":0,"backMarginMm":0,)"
        R"("wrapMethod":{"type":"stretch"},"outputDpi":50})";
    // Starts with a comma and leaves the JSON object open, so a call can append further keys
    // before the closing brace.
    const std::string rest =
        R"(,"exportConfig":{"format":"jpeg","jpegQuality":90,)"
        R"("includeMarkers":false},"markerConfig":{"showCutLines":false,)"
        R"("showFoldLines":false,"showStapleMarks":false,"stapleSpacingMm":50,)"
        R"("lineColor":[0,0,0],"lineWidth":0.2},"outputPath":")" +
        out + R"(","feather":12)";
    // Stays set for the calls below, so the exports that succeed here do so despite it.
    ctx.export_control().cancel = true;
    // 100 x 50 mm at 50 dpi: 197 x 98, the 10 mm sides 20 each.
    const std::string plain =
        call(ctx, R"({"collageConfig":{"items":[]},"canvasConfig":)" + canvas + rest + "}");
    EXPECT_EQ(plain, R"(ok:{"outputPath":")" + out +
                         R"(","widthPx":237,"heightPx":138,"fileSizeBytes":)" +
                         std::to_string(fs::file_size(out)) + R"(,"format":"jpeg"})");

    // An active profile that prints crosswise turns the file; the answer keeps the sheet's size.
    CalibrationProfile profile;
    profile.id = "cal-1";
    profile.name = "x";
    profile.default_orientation = PrintOrientation::Crosswise;
    ASSERT_TRUE(save_calibration_profiles(ctx, {profile}).ok());
    AppSettings settings = default_settings();
    // The settings refer to the profile by its id. The next call repeats the earlier arguments, so
    // the turn can come only from the saved records.
    settings.active_calibration_profile_id = "cal-1";
    ASSERT_TRUE(save_settings(ctx, settings).ok());
    const std::string turned =
        call(ctx, R"({"collageConfig":{"items":[]},"canvasConfig":)" + canvas + rest + "}");
    EXPECT_TRUE(turned.find(R"("widthPx":237,"heightPx":138)") != std::string::npos) << turned;
    const auto jpeg = testing::decode_with_turbojpeg(testing::read_bytes(out));
    EXPECT_EQ(jpeg.width, 138);
    EXPECT_EQ(jpeg.height, 237);
    // The call's own orientation wins.
    call(ctx, R"({"collageConfig":{"items":[]},"canvasConfig":)" + canvas + rest +
                  R"(,"orientation":"lengthwise"})");
    EXPECT_EQ(testing::decode_with_turbojpeg(testing::read_bytes(out)).width, 237);

    EXPECT_EQ(call(ctx, R"({"collageConfig":{"items":[{"id":"a","x":0,"y":0,"widthMm":1,)"
                        R"("heightMm":1,"rotation":0,"zIndex":0}]},"canvasConfig":)" +
                            canvas + rest + "}"),
              "error:invalid args `collageConfig` for command `export_collage`: missing field "
              "`opacity`");
    // The output path is absent as well, yet the answer names the unknown format, so exportConfig
    // is reported first.
    EXPECT_EQ(
        call(ctx,
             R"({"collageConfig":{"items":[]},"canvasConfig":)" + canvas +
                 R"(,"exportConfig":{"format":"png","jpegQuality":90,"includeMarkers":true}})"),
        "error:invalid args `exportConfig` for command `export_collage`: unknown variant "
        "`png`, expected one of `tiff`, `jpeg`, `pdf`");
    // The arguments already hold a feather of 12; the later duplicate key wins, which is why the
    // error speaks of -1.
    EXPECT_EQ(call(ctx, R"({"collageConfig":{"items":[]},"canvasConfig":)" + canvas + rest +
                            R"(,"feather":-1})"),
              "error:invalid args `feather` for command `export_collage`: invalid value: integer "
              "`-1`, expected u32");
}

}  // namespace
}  // namespace tvq

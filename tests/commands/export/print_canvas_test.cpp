#include "commands/export/print_canvas.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <utility>

#include "codecs/source_profile.h"
#include "processing/mirror_wrap.h"
#include "processing/resize.h"
#include "processing/solid_color_wrap.h"
#include "support/fake_context.h"
#include "support/image_files.h"
#include "support/jpeg_fixtures.h"
#include "support/print_files.h"
#include "support/test_images.h"
#include "support/test_profiles.h"
#include "utils/atomic_file.h"

namespace tvq {
namespace {

ExportGeometry sheet(uint32_t w, uint32_t h, uint32_t wrap, uint32_t border, uint32_t back) {
    ExportGeometry g;
    g.target_width = w;
    g.target_height = h;
    g.wrap_px = wrap;
    g.border = border;
    g.back_px = back;
    g.canvas_width = w + 2 * (border + back);
    g.canvas_height = h + 2 * (border + back);
    return g;
}

// Whether every pixel outside the rectangle is white and inside equals `inner`.
void expect_sheet(const RgbImage& canvas, const RgbImage& inner, uint32_t at) {
    for (uint32_t y = 0; y < canvas.height; ++y) {
        for (uint32_t x = 0; x < canvas.width; ++x) {
            const uint8_t* p = canvas.at(x, y);
            const bool in = x >= at && y >= at && x < at + inner.width && y < at + inner.height;
            const uint8_t* want = in ? inner.at(x - at, y - at) : nullptr;
            const uint8_t white[3] = {255, 255, 255};
            ASSERT_EQ(std::memcmp(p, want ? want : white, 3), 0) << x << "," << y;
        }
    }
}

TEST(PrintCanvasTest, TheWrappedPictureSitsOnWhiteInsideTheBackMargin) {
    const RgbImage picture = testing::gradient_image(23, 17);
    const ExportGeometry g = sheet(23, 17, 5, 5, 4);
    const RgbImage canvas = compose_print_canvas(picture, WrapMethod::mirror(), g, 2);
    ASSERT_EQ(canvas.width, 23u + 18);
    ASSERT_EQ(canvas.height, 17u + 18);
    expect_sheet(canvas, mirror_wrap(picture, 5, 2), 4);

    const RgbImage solid = compose_print_canvas(picture, WrapMethod::solid_color("#ff8000"), g, 2);
    expect_sheet(solid, solid_color_wrap(picture, 5, Rgb{255, 128, 0}), 4);
}

TEST(PrintCanvasTest, TheSheetResampledInPlaceIsTheSheetOfTheScaledPicture) {
    // The export's sheet, the picture resampled straight into it and wrapped around itself,
    // against the sheet composed from a separately scaled picture, for every wrap method.
    RgbImage source = testing::gradient_image(230, 170);
    uint32_t state = 5;
    for (auto& s : source.samples) {
        state = state * 1664525u + 1013904223u;
        s = uint8_t(std::clamp(int(s) + int(state >> 28) - 8, 0, 255));
    }
    const uint32_t x = 11, y = 6, w = 200, h = 150;
    RgbImage cut = RgbImage::uninitialized(w, h);
    for (uint32_t r = 0; r < h; ++r) std::memcpy(cut.row(r), source.at(x, y + r), cut.stride());
    const RgbImage picture = resize_exact(cut, 301, 227);
    for (const WrapMethod& wrap :
         {WrapMethod::mirror(), WrapMethod::solid_color("#12ab34"), WrapMethod::stretch(),
          WrapMethod::average_color(), WrapMethod::image_wrap()}) {
        SCOPED_TRACE(int(wrap.kind));
        const bool image_wrap = wrap.kind == WrapMethod::Kind::ImageWrap;
        const ExportGeometry g = sheet(301, 227, 17, image_wrap ? 0 : 17, 9);
        RgbImage consumed = source;
        const RgbImage in_place = compose_print_sheet(
            consumed, SourceRegion{double(x), double(y), double(w), double(h)}, wrap, g, 4);
        const RgbImage expected = compose_print_canvas(picture, wrap, g, 4);
        ASSERT_EQ(in_place.width, expected.width);
        ASSERT_EQ(in_place.height, expected.height);
        EXPECT_TRUE(in_place.samples == expected.samples);
        EXPECT_TRUE(consumed.samples.empty());
        // From a source that stays for others: the same sheet, the source untouched.
        const RgbImage shared = compose_print_sheet(
            std::as_const(source), SourceRegion{double(x), double(y), double(w), double(h)}, wrap,
            g, 4);
        EXPECT_TRUE(shared.samples == expected.samples);
    }
}

TEST(PrintCanvasTest, ImageWrapPastesThePictureAsIs) {
    const RgbImage picture = testing::gradient_image(9, 6);
    const RgbImage canvas =
        compose_print_canvas(picture, WrapMethod::image_wrap(), sheet(9, 6, 3, 0, 2), 3);
    ASSERT_EQ(canvas.width, 13u);
    expect_sheet(canvas, picture, 2);
}

TEST(PrintCanvasTest, QuarterTurnClockwise) {
    // Sizes around the tile edge as well as a single row and column.
    for (auto [w, h] : {std::pair{3u, 2u}, {1u, 5u}, {7u, 1u}, {130u, 67u}}) {
        SCOPED_TRACE(::testing::Message() << w << "x" << h);
        const RgbImage in = testing::gradient_image(w, h);
        const RgbImage out = quarter_turn_clockwise(in);
        ASSERT_EQ(out.width, h);
        ASSERT_EQ(out.height, w);
        for (uint32_t y = 0; y < h; ++y) {
            for (uint32_t x = 0; x < w; ++x) {
                ASSERT_EQ(std::memcmp(out.at(h - 1 - y, x), in.at(x, y), 3), 0);
            }
        }
    }
    // The top-left corner goes to the top-right.
    RgbImage in = RgbImage::black(4, 2);
    in.at(0, 0)[0] = 9;
    EXPECT_EQ(quarter_turn_clockwise(in).at(1, 0)[0], 9);
}

TEST(PrintCanvasTest, AWriteThatFailsNamesTheCauseAndLeavesNoFile) {
    testing::TempDir dir;
    for (ExportFormat f : {ExportFormat::Jpeg, ExportFormat::Tiff, ExportFormat::Pdf}) {
        SCOPED_TRACE(int(f));
        PrintFileOptions options;
        options.export_config.format = f;
        options.export_config.jpeg_quality = 90;
        options.dpi = 100;
        options.canvas.width_mm = 10;
        options.canvas.height_mm = 10;
        const std::string path = (dir / "missing" / "out.file").string();
        auto r = write_print_file(path, testing::gradient_image(8, 8), options);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.failure().kind, ExportError::Kind::Write);
        EXPECT_EQ(r.error().rfind("Failed to write file: ", 0), 0u);
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    // The encoder's own refusal is a write failure too.
    PrintFileOptions options;
    options.export_config.jpeg_quality = 0;
    auto r = write_print_file((dir / "q.jpg").string(), testing::gradient_image(8, 8), options);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(),
              "Failed to write file: turbojpeg compress failed: Quality must be between 1 and 100");
}

TEST(PrintCanvasTest, ALargeJpegIsWrittenInBandsWithTheSerialEncodersPixels) {
    // 2000 x 1200 is three bands of 512 rows: the file carries a restart marker per MCU row.
    RgbImage canvas = testing::gradient_image(2000, 1200);
    uint32_t state = 99;
    for (auto& s : canvas.samples) {
        state = state * 1664525u + 1013904223u;
        s = uint8_t(std::clamp(int(s) + int(state >> 29) - 4, 0, 255));
    }
    const std::vector<uint8_t> serial = testing::encode_jpeg(canvas, 95, /*subsample=*/true);
    const auto profile = builtin_srgb_profile();
    PrintFileOptions options;
    options.export_config.format = ExportFormat::Jpeg;
    options.export_config.jpeg_quality = 95;
    options.dpi = 248;
    options.icc = profile;
    testing::TempDir dir;
    const std::string path = (dir / "print.jpg").string();
    auto r = write_print_file(path, canvas, options);
    ASSERT_TRUE(r.ok());
    const auto file = read_file(path).value();
    const std::vector<uint8_t> bytes(file.begin(), file.end());

    const auto reference = testing::turbojpeg_rgb(serial);
    EXPECT_EQ(testing::turbojpeg_rgb(bytes), reference);
    EXPECT_EQ(testing::libjpeg_strict_rgb(bytes), reference);
    EXPECT_EQ(testing::jfif_dpi(bytes), 248u);
    const auto embedded = extract_icc_profile(path);
    ASSERT_TRUE(embedded.has_value());
    EXPECT_TRUE(std::equal(embedded->begin(), embedded->end(), profile.begin(), profile.end()));
    size_t restarts = 0;
    for (const auto& m : testing::jpeg_markers(bytes)) restarts += m.code >= 0xD0 && m.code <= 0xD7;
    EXPECT_EQ(restarts, 1200u / 16 - 1);
}

TEST(ExportErrorTest, Texts) {
    using K = ExportError::Kind;
    EXPECT_EQ(export_error(K::OpenImage, "bad").message(), "Failed to open image: bad");
    EXPECT_EQ(export_error(K::InvalidCrop).message(), "Crop area is invalid");
    EXPECT_EQ(export_error(K::Wrap, "x").message(), "Wrap failed: x");
    EXPECT_EQ(export_error(K::Write, "disk").message(), "Failed to write file: disk");
    EXPECT_EQ(export_error(K::Cancelled).message(), "Export cancelled");
    EXPECT_EQ(json::to_compact(ExportResult{"/o/a.jpg", 10, 20, 300, "JPEG"}),
              R"({"outputPath":"/o/a.jpg","widthPx":10,"heightPx":20,"fileSizeBytes":300,)"
              R"("format":"JPEG"})");
}

}  // namespace
}  // namespace tvq

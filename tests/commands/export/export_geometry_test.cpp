#include "commands/export/export_geometry.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

namespace tvq {
namespace {

CanvasConfig face(double w, double h, double frame, double overlap, double back, uint32_t dpi,
                  WrapMethod wrap = WrapMethod::mirror()) {
    CanvasConfig c;
    c.width_mm = w;
    c.height_mm = h;
    c.frame_depth_mm = frame;
    c.overlap_mm = overlap;
    c.back_margin_mm = back;
    c.output_dpi = dpi;
    c.wrap_method = wrap;
    return c;
}

ExportGeometry geometry_of(const CanvasConfig& c, uint32_t cw, uint32_t ch, double fl = 1.0,
                           double fw = 1.0, bool crosswise = false) {
    auto g = export_geometry(c, cw, ch, fl, fw, crosswise, ExportFormat::Jpeg);
    EXPECT_TRUE(g.ok()) << g.error();
    return g.ok() ? g.value() : ExportGeometry{};
}

TEST(ExportGeometryTest, ResolutionIsTheSourcesBoundedByTheChosenAndNeverBelow72) {
    struct Case {
        uint32_t crop;
        double face_mm;
        uint32_t output_dpi;
        uint32_t dpi;
    } cases[] = {
        {1000, 100, 300, 254},  // the source gives 254 dpi
        {1000, 100, 200, 200},  // the chosen resolution is lower
        {100, 1000, 300, 72},   // 2.5 dpi from the source is raised to 72
        {1000, 100, 0, 72},     // no chosen resolution
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output_dpi);
        const auto g =
            geometry_of(face(c.face_mm, c.face_mm, 0, 0, 0, c.output_dpi), c.crop, c.crop);
        EXPECT_EQ(g.dpi, c.dpi);
    }
    // Each axis is rounded on its own and the lower one wins.
    EXPECT_EQ(export_resolution(6000, 4000, 610, 410, 300), 248u);
}

TEST(ExportGeometryTest, SizesOfAMirroredCanvas) {
    // 600 x 400 mm, frame 40, overlap 5, back margin 20: the print area is 610 x 410 mm.
    const auto g = geometry_of(face(600, 400, 40, 5, 20, 300), 6000, 4000);
    EXPECT_EQ(g.dpi, 248u);
    EXPECT_EQ(g.wrap_px, 342u);
    EXPECT_EQ(g.overlap_px, 49u);
    EXPECT_EQ(g.frame_px, 391u);
    EXPECT_EQ(g.back_px, 195u);
    EXPECT_EQ(g.target_width, 5956u);
    EXPECT_EQ(g.target_height, 4003u);
    EXPECT_EQ(g.border, 342u);
    EXPECT_EQ(g.canvas_width, 5956u + 2 * 342 + 2 * 195);
    EXPECT_EQ(g.canvas_height, 4003u + 2 * 342 + 2 * 195);
}

TEST(ExportGeometryTest, WrapWidthIsZeroWhenTheFrameIsShallowerThanTheOverlap) {
    const auto g = geometry_of(face(100, 100, 3, 5, 10, 254), 1100, 1100);
    EXPECT_EQ(g.wrap_px, 0u);
    EXPECT_EQ(g.border, 0u);
    EXPECT_EQ(g.overlap_px, 50u);
    EXPECT_EQ(g.frame_px, 30u);
    EXPECT_EQ(g.canvas_width, g.target_width + 2 * g.back_px);
}

TEST(ExportGeometryTest, ImageWrapCoversTheFrameWithThePictureItself) {
    const auto g =
        geometry_of(face(100, 100, 20, 5, 10, 254, WrapMethod::image_wrap()), 1400, 1400);
    // The print area is the face plus the whole frame depth on each side: 140 mm.
    EXPECT_EQ(g.dpi, 254u);
    EXPECT_EQ(g.target_width, 1400u);
    EXPECT_EQ(g.wrap_px, 150u);  // computed, but no wrap runs
    EXPECT_EQ(g.border, 0u);
    EXPECT_EQ(g.canvas_width, 1400u + 2 * 100);
}

TEST(ExportGeometryTest, CalibrationScalesThePictureAlongTheRollAndTheBordersByTheMean) {
    const CanvasConfig c = face(100, 100, 20, 0, 10, 254);
    const auto lengthwise = geometry_of(c, 1000, 1000, 1.02, 1.0, false);
    const auto crosswise = geometry_of(c, 1000, 1000, 1.02, 1.0, true);
    // The calibration plays no part in the resolution.
    EXPECT_EQ(lengthwise.dpi, 254u);
    EXPECT_EQ(lengthwise.target_width, 1000u);
    EXPECT_EQ(lengthwise.target_height, 1020u);  // 2 % taller
    EXPECT_EQ(crosswise.target_width, 1020u);    // 2 % wider before the turn
    EXPECT_EQ(crosswise.target_height, 1000u);
    for (const auto& g : {lengthwise, crosswise}) {
        EXPECT_EQ(g.wrap_px, 202u);  // 200 px grown by 1 %
        EXPECT_EQ(g.frame_px, 202u);
        EXPECT_EQ(g.back_px, 101u);
    }
}

TEST(ExportGeometryTest, TheWrapBorderIsNeverWiderThanThePicture) {
    // A 2 x 2 mm face with a 40 mm frame: the picture is 20 px wide, the wrap 400 px.
    const auto g = geometry_of(face(2, 2, 40, 0, 0, 254), 20, 20);
    EXPECT_EQ(g.wrap_px, 400u);
    EXPECT_EQ(g.border, 20u);
    EXPECT_EQ(g.canvas_width, 60u);
}

TEST(ExportGeometryTest, RefusesAFaceWithoutAreaAnEmptyPictureAndAnOversizedCanvas) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        CanvasConfig canvas;
        uint32_t crop;
        double factor;
        ExportError::Kind kind;
    } cases[] = {
        {face(0, 100, 20, 0, 10, 300), 1000, 1.0, ExportError::Kind::InvalidCrop},
        {face(100, -5, 20, 0, 10, 300), 1000, 1.0, ExportError::Kind::InvalidCrop},
        {face(nan, 100, 20, 0, 10, 300), 1000, 1.0, ExportError::Kind::InvalidCrop},
        {face(100, 100, 20, 0, 10, 300), 0, 1.0, ExportError::Kind::InvalidCrop},
        {face(100, 100, 20, 0, 10, 300), 1000, 0.0, ExportError::Kind::InvalidCrop},
        // 5600 mm at 300 dpi is 66,142 px a side.
        {face(5600, 100, 0, 0, 0, 300), 70000, 1.0, ExportError::Kind::TooLarge},
        // The back margin alone can push a side past the limit.
        {face(100, 100, 0, 0, 3000, 300), 1200, 1.0, ExportError::Kind::TooLarge},
        {face(100, 100, 0, 0, 0, 300), 1000, 1e12, ExportError::Kind::TooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.canvas.width_mm);
        auto g = export_geometry(c.canvas, c.crop, c.crop, c.factor, c.factor, false,
                                 ExportFormat::Jpeg);
        ASSERT_FALSE(g.ok());
        EXPECT_EQ(g.failure().kind, c.kind) << g.error();
    }
    auto big = export_geometry(face(5600, 100, 0, 0, 0, 300), 70000, 70000, 1, 1, false,
                               ExportFormat::Jpeg);
    EXPECT_EQ(big.error(), "Canvas too large: 66142 x 1181 pixels, at most 65500 a side");
}

TEST(ExportGeometryTest, TheSideLimitIsTheFormatsOwn) {
    // 40 m at 254 dpi: 400,000 x 3 px. JPEG and PDF stop at 65,500 px a side; a TIFF numbers its
    // sides in 32 bits, so only 2^32 - 1 px and the memory bound it.
    struct Case {
        CanvasConfig canvas;
        uint32_t crop_w, crop_h;
        ExportFormat format;
        std::optional<std::string> refusal;
    } cases[] = {
        {face(65500 * 0.1, 10, 0, 0, 0, 254), 65500, 100, ExportFormat::Jpeg, std::nullopt},
        {face(65500 * 0.1, 10, 0, 0, 0, 254), 65500, 100, ExportFormat::Pdf, std::nullopt},
        {face(65501 * 0.1, 10, 0, 0, 0, 254), 65501, 100, ExportFormat::Pdf,
         "Canvas too large: 65501 x 100 pixels, at most 65500 a side"},
        {face(40000, 0.3, 0, 0, 0, 254), 400000, 3, ExportFormat::Jpeg,
         "Canvas too large: 400000 x 3 pixels, at most 65500 a side"},
        {face(40000, 0.3, 0, 0, 0, 254), 400000, 3, ExportFormat::Tiff, std::nullopt},
        {face(0.3, 40000, 0, 0, 0, 254), 3, 400000, ExportFormat::Tiff, std::nullopt},
        {face(429496729.5, 1, 0, 0, 1, 254), 4294967295u, 10, ExportFormat::Tiff,
         "Canvas too large: 4294967315 x 30 pixels, at most 4294967295 a side"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(export_format_label(c.format));
        SCOPED_TRACE(c.canvas.width_mm);
        auto g = export_geometry(c.canvas, c.crop_w, c.crop_h, 1, 1, false, c.format);
        if (c.refusal) {
            ASSERT_FALSE(g.ok());
            EXPECT_EQ(g.error(), *c.refusal);
        } else {
            ASSERT_TRUE(g.ok()) << g.error();
            EXPECT_EQ(g.value().canvas_width, c.crop_w);
            EXPECT_EQ(g.value().canvas_height, c.crop_h);
        }
    }
}

TEST(ExportCropTest, CentredCropToTheFaceAspect) {
    struct Case {
        uint32_t w, h;
        double wmm, hmm;
        CropRect crop;
    } cases[] = {
        {6000, 4000, 300, 300, {1000, 0, 4000, 4000}},  // wider source: sides cut
        {4000, 6000, 300, 300, {0, 1000, 4000, 4000}},  // taller source: top and bottom cut
        {6000, 4000, 600, 400, {0, 0, 6000, 4000}},     // same aspect: everything
        {1001, 1000, 100, 100, {0, 0, 1000, 1000}},     // odd difference rounds the offset down
        {1000, 333, 300, 100, {0, 0, 999, 333}},        // round(3 x 333) = 999
        // The aspect times the side: 33.3 / 14.8 x 10 is 22.499999999999996, 22 px.
        {29, 10, 33.3, 14.8, {3, 0, 22, 10}},
        {10, 25, 14.8, 33.3, {0, 1, 10, 22}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h);
        EXPECT_EQ(export_crop(std::nullopt, c.w, c.h, c.wmm, c.hmm), c.crop);
    }
    EXPECT_EQ(export_crop(std::nullopt, 1000, 1000, 0, 100), std::nullopt);
    EXPECT_EQ(export_crop(std::nullopt, 1000, 1000, 100, 0), std::nullopt);
}

TEST(ExportCropTest, AGivenCropMustLieInsideTheSourceAndHaveArea) {
    const uint32_t max = std::numeric_limits<uint32_t>::max();
    struct Case {
        CropRect crop;
        bool valid;
    } cases[] = {
        {{0, 0, 6000, 4000}, true},  {{10, 20, 100, 50}, true},
        {{0, 0, 0, 100}, false},      // no width
        {{0, 0, 100, 0}, false},      // no height
        {{1, 0, 6000, 100}, false},   // one pixel past the right edge
        {{0, 3901, 10, 100}, false},  // one past the bottom
        {{max, 0, 2, 10}, false},     // a sum that would wrap around
        {{0, max, 10, max}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.crop.x << "," << c.crop.y << " " << c.crop.width << "x" << c.crop.height);
        const auto got = export_crop(c.crop, 6000, 4000, 300, 300);
        EXPECT_EQ(got.has_value(), c.valid);
        if (c.valid) {
            EXPECT_EQ(*got, c.crop);  // cut out as is, whatever its aspect
        }
    }
}

TEST(ExportGeometryTest, PeakMemoryCoversEveryStage) {
    ExportGeometry g;
    g.target_width = 100;
    g.target_height = 100;
    g.canvas_width = 200;
    g.canvas_height = 100;
    EXPECT_EQ(export_peak_bytes(g, 1'000'000, false), 1'000'000u + 30'000);  // decode + picture
    EXPECT_EQ(export_peak_bytes(g, 0, false), 90'000u);                      // picture + canvas
    EXPECT_EQ(export_peak_bytes(g, 0, true), 120'000u);  // canvas + turned canvas

    // TIFF sides may each reach 2^32 - 1: a canvas whose bytes pass 64 bits never fits.
    g.canvas_width = 4293443238u;  // x 1432163965 x 3 would wrap around to 4,394 bytes
    g.canvas_height = 1432163965u;
    EXPECT_EQ(export_peak_bytes(g, 0, false), UINT64_MAX);
    g.canvas_width = g.canvas_height = g.target_width = g.target_height = 4294967295u;
    EXPECT_EQ(export_peak_bytes(g, 0, true), UINT64_MAX);
    EXPECT_EQ(export_peak_bytes(g, UINT64_MAX, false), UINT64_MAX);
}

}  // namespace
}  // namespace tvq

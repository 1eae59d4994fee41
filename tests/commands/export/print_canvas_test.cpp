/*
 * Checks the composed sheet pixel by pixel: the picture with its wrap sits inside the back margin
 * and white fills the rest. A geometry builder gives each test its sheet, and a helper compares
 * the result with an inner image, which the wrap tests get by calling the wrap function directly.
 * One test compares two routes instead, resampling a source region straight into the sheet and
 * composing from a picture scaled beforehand, and demands identical samples.
 */
#include "commands/export/print_canvas.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "processing/mirror_wrap.h"
#include "processing/resize.h"
#include "processing/solid_color_wrap.h"
#include "support/fake_context.h"
#include "support/test_images.h"

namespace tvq {
namespace {

// The border and the back margin count on both sides: 23 wide with border 5 and back 4 gives 23 +
// 2 * 9 = 41. The wrap width does not enter the sum, so callers keep it in step with the border.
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
            // Testing x >= at first matters: the coordinates are unsigned, and x - at would wrap
            // round to a huge value outside the rectangle.
            const bool in = x >= at && y >= at && x < at + inner.width && y < at + inner.height;
            const uint8_t* want = in ? inner.at(x - at, y - at) : nullptr;
            const uint8_t white[3] = {255, 255, 255};
            // ASSERT leaves this helper at the first wrong pixel, which avoids a flood of
            // messages, but the calling test carries on.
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
    // Adds repeatable noise: the top four bits give 0 to 15, so each sample moves by -8 to 7
    // before clamping.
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
        // Image wrap has no border, so its sheet is 301 + 2 * 9 = 319 wide, against 301 + 2 * 26 =
        // 353 for the others.
        const ExportGeometry g = sheet(301, 227, 17, image_wrap ? 0 : 17, 9);
        // A fresh copy for each method, because composing from a mutable image empties its samples
        // and the next round needs the source again.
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

}  // namespace
}  // namespace tvq

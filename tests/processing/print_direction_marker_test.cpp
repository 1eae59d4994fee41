#include "processing/print_direction_marker.h"

#include <gtest/gtest.h>

#include "support/image_fixtures.h"

namespace tvq {
namespace {

using testing::filled;
using testing::pixel;

constexpr Rgb kWhite{255, 255, 255};

struct Box {
    int64_t x0 = INT64_MAX, y0 = INT64_MAX, x1 = -1, y1 = -1;
    uint64_t count = 0;
};

Box ink(const RgbImage& img, uint32_t x0 = 0, uint32_t y0 = 0, uint32_t x1 = UINT32_MAX,
        uint32_t y1 = UINT32_MAX) {
    Box b;
    for (uint32_t y = y0; y < std::min(y1, img.height); ++y) {
        for (uint32_t x = x0; x < std::min(x1, img.width); ++x) {
            if (pixel(img, x, y) == kWhite) continue;
            b.x0 = std::min<int64_t>(b.x0, x);
            b.y0 = std::min<int64_t>(b.y0, y);
            b.x1 = std::max<int64_t>(b.x1, x);
            b.y1 = std::max<int64_t>(b.y1, y);
            ++b.count;
        }
    }
    return b;
}

TEST(PrintDirectionMarker, PictureIsLineArtOnTransparency) {
    const RgbaImage& picture = print_direction_marker_image();
    ASSERT_EQ(picture.width, 1021u);
    ASSERT_EQ(picture.height, 1021u);
    EXPECT_EQ(&picture, &print_direction_marker_image());  // decoded once, shared
    uint64_t opaque = 0, clear = 0;
    for (uint32_t y = 0; y < 1021; ++y) {
        for (uint32_t x = 0; x < 1021; ++x) {
            const uint8_t* p = picture.at(x, y);
            EXPECT_EQ(p[0] + p[1] + p[2], 0) << x << "," << y;
            opaque += p[3] == 255;
            clear += p[3] == 0;
            if (HasFailure()) return;
        }
    }
    EXPECT_GT(opaque, 1021u * 1021u / 10);
    EXPECT_GT(clear, 1021u * 1021u / 2);
    EXPECT_EQ(picture.at(0, 0)[3], 0);
}

TEST(PrintDirectionMarker, PasteBlendsThePictureAtItsSizeOrScaled) {
    const RgbaImage& picture = print_direction_marker_image();
    RgbImage canvas = filled(1100, 1100, kWhite);
    paste_print_direction_image(canvas, 40, 30, 1021);
    for (uint32_t y = 0; y < 1021; y += 7) {
        for (uint32_t x = 0; x < 1021; x += 7) {
            const uint8_t a = picture.at(x, y)[3];
            const Rgb got = pixel(canvas, 40 + x, 30 + y);
            if (a < 6) {  // below 0.02
                ASSERT_EQ(got, kWhite);
            } else {
                const uint8_t v = uint8_t(std::clamp(255.0f * (1.0f - a / 255.0f), 0.0f, 255.0f));
                ASSERT_EQ(got, (Rgb{v, v, v})) << x << "," << y;
            }
        }
    }
    RgbImage small = filled(300, 300, kWhite);
    paste_print_direction_image(small, 50, 60, 100);
    const Box b = ink(small);
    EXPECT_GE(b.x0, 50);
    EXPECT_LE(b.x1, 149);
    EXPECT_GE(b.y0, 60);
    EXPECT_LE(b.y1, 159);
    EXPECT_GT(b.count, 500u);
    // Width 0, or a corner past the canvas, draws nothing; a picture past the edge is cut.
    RgbImage untouched = filled(50, 50, kWhite);
    paste_print_direction_image(untouched, 0, 0, 0);
    paste_print_direction_image(untouched, 50, 0, 40);
    paste_print_direction_image(untouched, 0, 4000000000u, 40);
    EXPECT_EQ(ink(untouched).count, 0u);
    paste_print_direction_image(untouched, 30, 30, 100);
    EXPECT_GT(ink(untouched).count, 0u);
}

TEST(PrintDirectionMarker, DrawnInTheBottomLeftCornerWhenTheBackMarginHoldsIt) {
    // 300 dpi: M = 213, P = 35; back margin 20 mm = 236 px shows it, 15 mm = 177 px not.
    RgbImage canvas = filled(1200, 900, kWhite);
    draw_print_direction_marker(canvas, 236, 300, std::nullopt);
    const Box b = ink(canvas);
    EXPECT_GE(b.x0, 35);
    EXPECT_LE(b.x1, 35 + 212);
    EXPECT_GE(b.y0, 900 - 35 - 213);
    EXPECT_LE(b.y1, 900 - 35 - 1);
    EXPECT_GT(b.count, 2000u);

    RgbImage narrow_margin = filled(1200, 900, kWhite);
    draw_print_direction_marker(narrow_margin, 177, 300, std::nullopt);
    EXPECT_EQ(ink(narrow_margin).count, 0u);
    // The sheet must be at least px(8) + M = 307 pixels on each side.
    RgbImage small_sheet = filled(306, 900, kWhite);
    draw_print_direction_marker(small_sheet, 236, 300, std::nullopt);
    EXPECT_EQ(ink(small_sheet).count, 0u);
    RgbImage just_enough = filled(307, 307, kWhite);
    draw_print_direction_marker(just_enough, 236, 300, std::nullopt);
    EXPECT_GT(ink(just_enough).count, 0u);
}

TEST(PrintDirectionMarker, FactorsAreWrittenBesideAndAboveThePicture) {
    // 72 dpi: M = 51, P = 9, T = 10, G = 4, S = 6. Sheet 600 x 400: picture at (9, 340).
    RgbImage canvas = filled(600, 400, kWhite);
    draw_print_direction_marker(canvas, 60, 72, MarkerScaleFactors{1.02, 1.0});
    // Width factor: top-left (9 + 51 + 6, 340 + 51 - 10 - 4) = (66, 377).
    RgbImage expected_beside = filled(600, 400, kWhite);
    draw_marker_text(expected_beside, 66, 377, "< x 1.0000 >", 10);
    const Box beside = ink(expected_beside);
    for (int64_t y = beside.y0; y <= beside.y1; ++y)
        for (int64_t x = beside.x0; x <= beside.x1; ++x)
            ASSERT_EQ(pixel(canvas, uint32_t(x), uint32_t(y)),
                      pixel(expected_beside, uint32_t(x), uint32_t(y)));
    EXPECT_GT(beside.count, 20u);
    // Length factor above the picture, turned to run upwards: ink over x from 9 + 25 - 6 = 28,
    // ending G = 4 above the picture's top (row 340).
    const uint32_t L = marker_text_width("< x 1.0200 >", 10);
    const Box above = ink(canvas, 0, 0, 600, 340);
    EXPECT_GE(above.x0, 28);
    EXPECT_LE(above.x1, 28 + 12);
    EXPECT_GE(above.y0, int64_t(340 - 4 - L));
    EXPECT_LE(above.y1, 340 - 4 - 1);
    EXPECT_GT(above.count, 20u);
    // Another length factor changes the text above the picture.
    RgbImage reversed = filled(600, 400, kWhite);
    draw_print_direction_marker(reversed, 60, 72, MarkerScaleFactors{1.0, 1.0});
    EXPECT_NE(testing::count_changed(reversed, canvas), 0u);
}

TEST(PrintDirectionMarker, FactorTextsAreClippedAtTheSheetEdges) {
    // Sheet just large enough: the vertical text is longer than the space above the picture
    // (y2 becomes 0) and the width text does not fit beside it.
    RgbImage canvas = filled(80, 80, kWhite);
    draw_print_direction_marker(canvas, 60, 72, MarkerScaleFactors{123456.789, 9.5});
    EXPECT_GT(ink(canvas).count, 0u);
    EXPECT_EQ(ink(canvas, 66, 0).count, 0u);  // nothing right of the picture
    EXPECT_EQ(marker_text_width("", 10), 0u);
}

}  // namespace
}  // namespace tvq

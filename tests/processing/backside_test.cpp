/*
 * Checks how a logo is drawn into the margin bands at the top and bottom of a sheet: its size,
 * band, orientation and blending. Each test draws on a white canvas and then either measures the
 * box of changed pixels or reads single ones. Expected values follow from a height limit, the
 * percentage of the back margin, from which the logo's scale is derived.
 */
#include "processing/backside.h"

#include <gtest/gtest.h>

#include "support/image_fixtures.h"

namespace tvq {
namespace {

using testing::filled;
using testing::pixel;

constexpr Rgb kWhite{255, 255, 255};

LogoProfile profile(uint32_t size_percent, uint32_t opacity, LogoPosition position) {
    LogoProfile p;
    p.size_percent = size_percent;
    p.opacity = opacity;
    p.position = position;
    return p;
}

DecodedImage opaque(uint32_t w, uint32_t h, Rgb c) {
    return to_decoded(filled(w, h, c));
}

// The bounds are inclusive, hence the + 1. The start values are chosen so that the first pixel
// found replaces all four; if none is found, x1 stays -1 and the width and height mean nothing.
struct Box {
    int64_t x0 = INT64_MAX, y0 = INT64_MAX, x1 = -1, y1 = -1;
    int64_t width() const { return x1 - x0 + 1; }
    int64_t height() const { return y1 - y0 + 1; }
};

Box ink(const RgbImage& img) {
    Box b;
    for (uint32_t y = 0; y < img.height; ++y) {
        for (uint32_t x = 0; x < img.width; ++x) {
            // Anything but pure white counts, so blended edge pixels belong to the box, but white
            // parts of a logo would not.
            if (pixel(img, x, y) == kWhite) continue;
            b.x0 = std::min<int64_t>(b.x0, x);
            b.y0 = std::min<int64_t>(b.y0, y);
            b.x1 = std::max<int64_t>(b.x1, x);
            b.y1 = std::max<int64_t>(b.y1, y);
        }
    }
    return b;
}

TEST(BacksideLogo, SizeFollowsThePercentageOfTheBackMarginAndTheSheetWidth) {
    // The 400 x 100 logo is scaled by 0.89 to 356 x 89. The 10000 x 100 one would become 8900
    // wide, so the sheet's 2000 decides and the height falls to 20. In the last row 1 % of 4 is
    // 0.04, which the lower limit raises to 4.
    const struct {
        uint32_t lw, lh, sheet_w, bm, percent;
        int64_t w, h;
    } cases[] = {
        {100, 100, 2000, 295, 30, 89, 89},      // round(88.5) = 89
        {400, 100, 2000, 295, 30, 356, 89},     // aspect kept
        {10000, 100, 2000, 295, 30, 2000, 20},  // limited by the sheet's width
        {100, 100, 2000, 295, 500, 295, 295},   // never more than the back margin
        {100, 100, 2000, 4, 1, 4, 4},           // at least 4 pixels
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lw);
        // Two margins plus 10 rows keep the top and bottom bands from touching.
        RgbImage canvas = filled(c.sheet_w, 2 * c.bm + 10, kWhite);
        draw_backside_logo(canvas, c.bm, opaque(c.lw, c.lh, Rgb{0, 0, 0}),
                           profile(c.percent, 100, LogoPosition::TopCenter));
        const Box b = ink(canvas);
        EXPECT_EQ(b.width(), c.w);
        EXPECT_EQ(b.height(), c.h);
        // Centred across the sheet and within the top band.
        EXPECT_EQ(b.x0, (int64_t(c.sheet_w) - c.w) / 2);
        // Odd remainders are cut off: (2000 - 89) / 2 gives column 955, and (295 - 89) / 2 gives
        // row 103.
        EXPECT_EQ(b.y0, (int64_t(c.bm) - c.h) / 2);
    }
}

TEST(BacksideLogo, BackMarginOfThreeOrLessOrAnEmptyLogoDrawsNothing) {
    RgbImage canvas = filled(200, 100, kWhite);
    draw_backside_logo(canvas, 3, opaque(10, 10, Rgb{0, 0, 0}),
                       profile(100, 100, LogoPosition::Center));
    draw_backside_logo(canvas, 40, DecodedImage{}, profile(100, 100, LogoPosition::Center));
    // An x1 of -1 means that neither call left a mark.
    EXPECT_EQ(ink(canvas).x1, -1);
}

TEST(BacksideLogo, PositionsChooseTheTopOrBottomBand) {
    using L = LogoPosition;
    auto draw = [](LogoPosition p) {
        RgbImage canvas = filled(300, 200, kWhite);
        draw_backside_logo(canvas, 40, opaque(20, 10, Rgb{0, 0, 0}), profile(50, 100, p));
        return canvas;
    };
    const RgbImage top = draw(L::TopCenter), bottom = draw(L::BottomCenter);
    // Left and right make no difference, as the logo is centred across the sheet in every case.
    // Center has no band of its own and shares the bottom one.
    EXPECT_EQ(draw(L::TopLeft).samples, top.samples);
    EXPECT_EQ(draw(L::TopRight).samples, top.samples);
    EXPECT_EQ(draw(L::BottomLeft).samples, bottom.samples);
    EXPECT_EQ(draw(L::BottomRight).samples, bottom.samples);
    EXPECT_EQ(draw(L::Center).samples, bottom.samples);
    // hmax = 20: logo 40 x 20; top band y = 10..29, bottom band y = 160 + 10 .. 189.
    EXPECT_EQ(ink(top).y0, 10);
    EXPECT_EQ(ink(bottom).y0, 170);
    EXPECT_EQ(ink(bottom).y1, 189);
}

TEST(BacksideLogo, LogoIsTurnedUpsideDown) {
    // A logo whose left half is red and right half blue lands with blue on the left, and its
    // top row (green) at the bottom.
    RgbImage logo = testing::generated(40, 20, [](uint32_t x, uint32_t y) {
        if (y < 4) return Rgb{0, 255, 0};
        return x < 20 ? Rgb{255, 0, 0} : Rgb{0, 0, 255};
    });
    RgbImage canvas = filled(100, 100, kWhite);
    draw_backside_logo(canvas, 20, to_decoded(logo), profile(100, 100, LogoPosition::TopCenter));
    // Scaled by 1 (hmax 20), placed at x0 = 30, y0 = 0.
    EXPECT_EQ(pixel(canvas, 35, 5), (Rgb{0, 0, 255}));
    // Traced back: column 64 is 34 columns into the logo, which the half turn maps to 39 - 34 = 5,
    // in the red half. Row 5 maps to 19 - 5 = 14, below the green rows.
    EXPECT_EQ(pixel(canvas, 64, 5), (Rgb{255, 0, 0}));
    // Row 18 maps to 19 - 18 = 1, one of the four green rows.
    EXPECT_EQ(pixel(canvas, 40, 18), (Rgb{0, 255, 0}));
    EXPECT_EQ(pixel(canvas, 40, 1), (Rgb{0, 0, 255}));
}

TEST(BacksideLogo, OpacityAndAlphaBlend) {
    auto centre = [](uint32_t opacity, DecodedImage logo) {
        RgbImage canvas = filled(100, 100, kWhite);
        draw_backside_logo(canvas, 20, logo, profile(100, opacity, LogoPosition::TopCenter));
        // The 20 x 20 logo covers columns 40 to 59 and rows 0 to 19, so this pixel lies well
        // inside it, away from the edges.
        return pixel(canvas, 50, 10);
    };
    // Half of 255 is 127.5, and the fraction is dropped. An opacity of 150 acts like 100 in the
    // next check.
    EXPECT_EQ(centre(50, opaque(20, 20, Rgb{0, 0, 0})), (Rgb{127, 127, 127}));
    EXPECT_EQ(centre(150, opaque(20, 20, Rgb{0, 0, 0})), (Rgb{0, 0, 0}));
    EXPECT_EQ(centre(0, opaque(20, 20, Rgb{0, 0, 0})), kWhite);
    // The buffer starts with undefined content, so the loop has to set all four channels of each
    // pixel.
    RgbaImage half = RgbaImage::uninitialized(20, 20);
    for (size_t i = 0; i < half.samples.size(); i += 4) {
        half.samples[i] = half.samples[i + 1] = half.samples[i + 2] = 0;
        // 2 / 255 is about 0.008. Blending it would darken white to about 253, so a result of
        // exactly white shows that the pixel was skipped.
        half.samples[i + 3] = 2;  // under 0.01: left out
    }
    EXPECT_EQ(centre(100, to_decoded(half)), kWhite);
}

TEST(BacksideLogo, DegenerateMarginsStayInsideTheSheet) {
    RgbImage canvas = filled(50, 30, kWhite);
    // Margin and percentage both lie near the top of the 32-bit range and their product exceeds a
    // signed 64-bit integer, while the sheet has only 30 rows. The size must be limited before it
    // is used for placing pixels.
    draw_backside_logo(canvas, 4000000000u, opaque(3, 1000, Rgb{0, 0, 0}),
                       profile(4000000000u, 100, LogoPosition::BottomCenter));
    EXPECT_EQ(canvas.samples.size(), 50u * 30u * 3u);
    EXPECT_GE(ink(canvas).x0, 0);
}

}  // namespace
}  // namespace tvq

#include "processing/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/image_fixtures.h"

namespace tvq {
namespace {

using testing::filled;
using testing::pixel;

struct InkBox {
    int64_t x0 = INT64_MAX, y0 = INT64_MAX, x1 = -1, y1 = -1;  // inclusive
    uint64_t count = 0;
};

InkBox ink(const RgbImage& img, Rgb ground = {255, 255, 255}) {
    InkBox box;
    for (uint32_t y = 0; y < img.height; ++y) {
        for (uint32_t x = 0; x < img.width; ++x) {
            if (pixel(img, x, y) == ground) continue;
            box.x0 = std::min<int64_t>(box.x0, x);
            box.y0 = std::min<int64_t>(box.y0, y);
            box.x1 = std::max<int64_t>(box.x1, x);
            box.y1 = std::max<int64_t>(box.y1, y);
            ++box.count;
        }
    }
    return box;
}

TEST(Text, InkSitsBetweenTheTopAndTheDescenderLineWithTheBaselineAt1900Of2400) {
    // Size 240: baseline 190 px below the top, descender line at 240.
    RgbImage img = filled(400, 300, Rgb{255, 255, 255});
    draw_text(img, 20, 30, "H", 240, Rgb{0, 0, 0});
    const InkBox h = ink(img);
    ASSERT_GT(h.count, 0u);
    // Capital H stands on the baseline (row 30 + 190) and is 1456 units tall in this font.
    EXPECT_NEAR(double(h.y1), 30 + 190 - 1, 1.0);
    EXPECT_NEAR(double(h.y0), 30 + 190 - 1456 * 0.1, 1.5);
    EXPECT_GE(h.x0, 20);

    RgbImage g = filled(400, 300, Rgb{255, 255, 255});
    draw_text(g, 20, 30, "g", 240, Rgb{0, 0, 0});
    const InkBox gb = ink(g);
    EXPECT_GT(gb.y1, 30 + 190);  // the descender reaches below the baseline
    EXPECT_LT(gb.y1, 30 + 240);  // but not past the descender line
}

TEST(Text, WidthIsTheSumOfAdvancesRoundedUp) {
    const Typeface face;
    EXPECT_EQ(face.text_width("", 46), 0u);
    const uint32_t one = face.text_width("H", 2400);  // one font unit per pixel
    EXPECT_GT(one, 1000u);
    EXPECT_EQ(face.text_width("HHHH", 2400), 4 * one);
    // Scaled down, the exact sum is rounded up once, not per glyph.
    const double exact = 4.0 * one * 46 / 2400;
    EXPECT_EQ(face.text_width("HHHH", 46), uint32_t(std::ceil(exact)));
    // A space advances without ink.
    RgbImage img = filled(100, 60, Rgb{255, 255, 255});
    face.draw(img, 5, 5, "   ", 40, Rgb{0, 0, 0});
    EXPECT_EQ(ink(img).count, 0u);
    EXPECT_GT(face.text_width("   ", 40), 0u);
}

TEST(Text, CharacterOutsideTheFontDrawsTheMissingGlyphBox) {
    const Typeface face;
    RgbImage img = filled(200, 120, Rgb{255, 255, 255});
    face.draw(img, 10, 10, "\xE2\x9C\x93", 100, Rgb{0, 0, 0});  // U+2713 check mark
    EXPECT_GT(ink(img).count, 0u);
    EXPECT_GT(face.text_width("\xE2\x9C\x93", 100), 0u);
    // Broken UTF-8 does not stop the text: each bad byte stands for one character.
    EXPECT_GT(face.text_width("a\xFF"
                              "b",
                              100),
              face.text_width("ab", 100));
}

TEST(Text, FullCoverageTakesTheColourAndEdgesBlend) {
    RgbImage img = filled(200, 200, Rgb{200, 100, 50});
    draw_text(img, 10, 10, "I", 180, Rgb{10, 20, 30});
    uint64_t solid = 0, blended = 0;
    for (uint32_t y = 0; y < 200; ++y) {
        for (uint32_t x = 0; x < 200; ++x) {
            const Rgb p = pixel(img, x, y);
            if (p == Rgb{10, 20, 30})
                ++solid;
            else if (!(p == Rgb{200, 100, 50}))
                ++blended;
        }
    }
    EXPECT_GT(solid, 100u);
    EXPECT_GT(blended, 0u);
}

TEST(Text, PartsOutsideTheImageAreSkipped) {
    const Typeface face;
    RgbImage whole = filled(300, 100, Rgb{255, 255, 255});
    face.draw(whole, 0, 0, "Wxy", 80, Rgb{0, 0, 0});
    // The same text moved half out of a small image, to the left and the top.
    RgbImage part = filled(60, 40, Rgb{255, 255, 255});
    face.draw(part, -30, -20, "Wxy", 80, Rgb{0, 0, 0});
    for (uint32_t y = 0; y < 40; ++y)
        for (uint32_t x = 0; x < 60; ++x)
            ASSERT_EQ(pixel(part, x, y), pixel(whole, x + 30, y + 20)) << x << "," << y;
    // Far outside, and on an empty image, nothing happens.
    RgbImage tiny = filled(4, 4, Rgb{255, 255, 255});
    face.draw(tiny, 100000, 100000, "far", 20, Rgb{0, 0, 0});
    face.draw(tiny, -100000, 2, "far", 20, Rgb{0, 0, 0});
    EXPECT_EQ(ink(tiny).count, 0u);
    RgbImage empty;
    face.draw(empty, 0, 0, "x", 20, Rgb{0, 0, 0});
}

TEST(Text, AnEdgeThatCutsTheTextLeavesTheRestPixelForPixel) {
    // The edge label renders only the part of its label that lands on the sheet; every cut
    // (from the left, the top, the right or the bottom) must keep the other pixels exact.
    const Typeface face;
    const std::string text = "600 x 400 mm  |  gÄyjp W 0123";
    const uint32_t size = 45;
    const uint32_t w = face.text_width(text, size) + 4, h = size + 4;
    RgbImage whole = filled(w, h, Rgb{255, 255, 255});
    face.draw(whole, 2, 2, text, size, Rgb{0, 0, 0});
    struct Cut {
        uint32_t left, top, width, height;
    };
    std::vector<Cut> cuts;
    for (uint32_t i = 1; i < w; ++i) cuts.push_back({i, 0, w - i, h});
    for (uint32_t i = 1; i < w; ++i) cuts.push_back({0, 0, i, h});
    for (uint32_t j = 1; j < h; ++j) cuts.push_back({0, j, w, h - j});
    for (uint32_t j = 1; j < h; ++j) cuts.push_back({0, 0, w, j});
    for (uint32_t j = 1; j < h; j += 4) cuts.push_back({j, j, w - j - 5, h - j});
    for (const Cut& c : cuts) {
        RgbImage part = filled(c.width, c.height, Rgb{255, 255, 255});
        face.draw(part, 2 - int64_t(c.left), 2 - int64_t(c.top), text, size, Rgb{0, 0, 0});
        for (uint32_t y = 0; y < c.height; ++y)
            for (uint32_t x = 0; x < c.width; ++x)
                ASSERT_EQ(pixel(part, x, y), pixel(whole, x + c.left, y + c.top))
                    << "cut " << c.left << "," << c.top << " " << c.width << "x" << c.height
                    << " at " << x << "," << y;
    }
}

TEST(Text, SizeOneOrTwoPixelsDrawsWithoutFault) {
    RgbImage img = filled(40, 10, Rgb{255, 255, 255});
    draw_text(img, 1, 1, "Tolvance 2026", 2, Rgb{0, 0, 0});
    draw_text(img, 1, 4, "Tolvance 2026", 1, Rgb{0, 0, 0});
    EXPECT_LE(ink(img).y1, 9);
}

}  // namespace
}  // namespace tvq

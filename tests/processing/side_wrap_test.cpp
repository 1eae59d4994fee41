/*
 * Checks the steps that put a border around an image by mirroring, stretching, averaging or a
 * plain colour, and the variants that write into a larger canvas. Most tests build a small image
 * whose pixel values encode their coordinates, so an expected pixel follows from its position
 * alone. With an effective border m, source pixel (0, 0) lands at (m, m). The canvas tests take
 * the stand-alone result as reference and compare it at the target's offset, and the last test
 * covers 16-bit input.
 */
#include <gtest/gtest.h>

#include <string>

#include "processing/average_wrap.h"
#include "processing/mirror_wrap.h"
#include "processing/solid_color_wrap.h"
#include "processing/stretch_wrap.h"
#include "processing/wrap.h"
#include "support/image_fixtures.h"

namespace tvq {
namespace {

using testing::generated;
using testing::pixel;

// 4 x 3 image where every pixel is distinct: (10x+1, 20y+2, 7).
RgbImage four_by_three() {
    return generated(4, 3, [](uint32_t x, uint32_t y) {
        return Rgb{uint8_t(10 * x + 1), uint8_t(20 * y + 2), 7};
    });
}

// Repeats the formula of four_by_three, so the two must change together; x must stay below 4 and y
// below 3.
Rgb source_pixel(uint32_t x, uint32_t y) {
    return Rgb{uint8_t(10 * x + 1), uint8_t(20 * y + 2), 7};
}

// m is the border really applied, after limiting, not the one asked for. ASSERT_EQ ends only this
// helper at the first wrong pixel; the calling test goes on.
void expect_centre_is_input(const RgbImage& out, const RgbImage& in, uint32_t m) {
    for (uint32_t y = 0; y < in.height; ++y)
        for (uint32_t x = 0; x < in.width; ++x)
            ASSERT_EQ(pixel(out, m + x, m + y), pixel(in, x, y)) << x << "," << y;
}

TEST(SideWrap, EveryStepLimitsTheBorderToTheImageAndKeepsTheCentre) {
    const RgbImage in = four_by_three();
    struct Case {
        const char* name;
        RgbImage out;
    };
    Case cases[] = {
        {"mirror", mirror_wrap(in, 5, 0)},
        {"stretch", stretch_wrap(in, 5)},
        {"average", average_wrap(in, 5)},
        {"solid", solid_color_wrap(in, 5, Rgb{1, 2, 3})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.out.width, 10u);  // m = min(5, 4, 3) = 3
        EXPECT_EQ(c.out.height, 9u);
        expect_centre_is_input(c.out, in, 3);
    }
    // Here the height is the limit: m = min(60, 100, 40) = 40, which gives 100 + 80 = 180 by 40 +
    // 80 = 120.
    EXPECT_EQ(mirror_wrap(RgbImage::black(100, 40), 60, 3).width, 180u);
    EXPECT_EQ(mirror_wrap(RgbImage::black(100, 40), 60, 3).height, 120u);
}

TEST(SideWrap, BorderZeroReturnsTheInputUnchanged) {
    const RgbImage in = four_by_three();
    EXPECT_EQ(mirror_wrap(in, 0, 5).samples, in.samples);
    EXPECT_EQ(stretch_wrap(in, 0).samples, in.samples);
    EXPECT_EQ(average_wrap(in, 0).samples, in.samples);
    EXPECT_EQ(solid_color_wrap(in, 0, Rgb{9, 9, 9}).samples, in.samples);
}

TEST(SideWrap, EmptyImageStaysEmpty) {
    // Only one side is zero: the border is limited to min(4, 0, 5) = 0, so the height must stay 5
    // and not grow to 13.
    const RgbImage empty = RgbImage::black(0, 5);
    for (const RgbImage& out : {mirror_wrap(empty, 4, 2), stretch_wrap(empty, 4),
                                average_wrap(empty, 4), solid_color_wrap(empty, 4, Rgb{})}) {
        EXPECT_EQ(out.width, 0u);
        EXPECT_EQ(out.height, 5u);
    }
}

TEST(MirrorWrap, BandsAndCornersMirrorTheImageAtItsEdges) {
    const RgbImage in = four_by_three();
    const RgbImage out = mirror_wrap(in, 2, 0);  // m = 2, output 8 x 7
    ASSERT_EQ(out.width, 8u);
    ASSERT_EQ(out.height, 7u);
    for (uint32_t y = 0; y < 7; ++y) {
        for (uint32_t x = 0; x < 8; ++x) {
            // Reflect each output coordinate back into the source (mirror at the edge pixel).
            auto reflect = [](int v, int n) {
                // The edge pixel itself is repeated: with n = 4, v = -1 gives 0 and -2 gives 1,
                // while v = 4 gives 3 and 5 gives 2.
                return v < 0 ? -1 - v : (v >= n ? 2 * n - 1 - v : v);
            };
            // The cast to int comes before the subtraction because an unsigned x of 0 would wrap
            // around instead of giving -2.
            const uint32_t sx = reflect(int(x) - 2, 4), sy = reflect(int(y) - 2, 3);
            ASSERT_EQ(pixel(out, x, y), source_pixel(sx, sy)) << x << "," << y;
        }
    }
    // Continuity at the seam: the pixels on both sides of every edge are equal.
    for (uint32_t k = 0; k < 2; ++k) {
        EXPECT_EQ(pixel(out, 1 - k, 3), pixel(out, 2 + k, 3));
        EXPECT_EQ(pixel(out, 6 + k, 3), pixel(out, 5 - k, 3));
        EXPECT_EQ(pixel(out, 3, 1 - k), pixel(out, 3, 2 + k));
    }
}

TEST(MirrorWrap, FeatherBlendsEachSeamPixelWithItsInnerPartner) {
    // Every red level appears in the seam columns, so the truncation of the blend shows.
    const RgbImage in = generated(256, 20, [](uint32_t x, uint32_t y) {
        return Rgb{uint8_t(x), uint8_t(255 - x), uint8_t(y * 12)};
    });
    const uint32_t m = 5;  // with G = 5 some blends of equal values truncate one level down
    const RgbImage plain = mirror_wrap(in, m, 0);
    const RgbImage feathered = mirror_wrap(in, m, m);
    // Counts the pixels the feather moved. Without it, the one-level limit below would also pass
    // if the feather did nothing.
    uint64_t changed = 0;
    for (uint32_t y = 0; y < plain.height; ++y) {
        for (uint32_t x = 0; x < plain.width; ++x) {
            const Rgb a = pixel(plain, x, y), b = pixel(feathered, x, y);
            // The exact mirror's partners are equal, so a channel moves by one level at most.
            ASSERT_LE(std::abs(int(a.r) - int(b.r)), 1) << x << "," << y;
            ASSERT_LE(std::abs(int(a.g) - int(b.g)), 1) << x << "," << y;
            ASSERT_LE(std::abs(int(a.b) - int(b.b)), 1) << x << "," << y;
            changed += !(a == b);
        }
    }
    EXPECT_GT(changed, 0u);
    // Left seam on a centre row: outer (m-1-k) = blend(outer, inner (m+k), (k + 0.5) / G).
    for (uint32_t k = 0; k < m; ++k) {
        // t is the inner pixel's share and grows away from the seam: 0.1 for k = 0, up to 0.9 for
        // k = 4.
        const float t = (float(k) + 0.5f) / float(m);
        const Rgb outer = pixel(plain, m - 1 - k, 10), inner = pixel(plain, m + k, 10);
        // The conversion to uint8_t drops the fraction, so a sum a hair below a whole number lands
        // one level down. Arithmetic in double could therefore give another level.
        const auto expect = [&](uint8_t o, uint8_t i) {
            return uint8_t(std::clamp(float(o) * (1.0f - t) + float(i) * t, 0.0f, 255.0f));
        };
        EXPECT_EQ(
            pixel(feathered, m - 1 - k, 10),
            (Rgb{expect(outer.r, inner.r), expect(outer.g, inner.g), expect(outer.b, inner.b)}));
    }
    expect_centre_is_input(feathered, in, m);
}

TEST(MirrorWrap, FeatherWiderThanTheBorderBlendsOverTheBorderOnly) {
    const RgbImage in = generated(256, 20, [](uint32_t x, uint32_t y) {
        return Rgb{uint8_t(x), uint8_t(255 - x), uint8_t(y * 12)};
    });
    // A feather of 1000 acts as one of 6, the border. The second check shows that the width does
    // matter below that limit, so the equality does not come from an ignored feather.
    EXPECT_EQ(mirror_wrap(in, 6, 1000).samples, mirror_wrap(in, 6, 6).samples);
    EXPECT_NE(mirror_wrap(in, 6, 5).samples, mirror_wrap(in, 6, 6).samples);
}

TEST(StretchWrap, BandsRepeatTheOutermostPixelsAndCornersTakeTheCornerPixel) {
    const RgbImage in = four_by_three();
    const RgbImage out = stretch_wrap(in, 2);
    for (uint32_t y = 0; y < 7; ++y) {
        for (uint32_t x = 0; x < 8; ++x) {
            // Clamping takes x = 0 to column 0 and x = 7, which is 5 after the shift, to column 3.
            // Where both coordinates are out of range, a corner pixel results.
            const uint32_t sx = std::clamp(int(x) - 2, 0, 3), sy = std::clamp(int(y) - 2, 0, 2);
            ASSERT_EQ(pixel(out, x, y), source_pixel(sx, sy)) << x << "," << y;
        }
    }
}

TEST(AverageWrap, EachBandTakesTheAverageOfItsEdgeStrip) {
    // Even width, left half black, right half white, border smaller than half the width.
    const RgbImage in = generated(20, 6, [](uint32_t x, uint32_t) {
        return x < 10 ? Rgb{0, 0, 0} : Rgb{255, 255, 255};
    });
    const RgbImage out = average_wrap(in, 3);  // s = min(3, max(1, 2)) = 2
    EXPECT_EQ(pixel(out, 0, 5), (Rgb{0, 0, 0}));
    EXPECT_EQ(pixel(out, 25, 5), (Rgb{255, 255, 255}));
    EXPECT_EQ(pixel(out, 10, 0), (Rgb{127, 127, 127}));
    EXPECT_EQ(pixel(out, 10, 11), (Rgb{127, 127, 127}));
    // A corner is the mean of the four bands: (0 + 255 + 127 + 127) / 4 = 127.25, rounded down.
    EXPECT_EQ(pixel(out, 0, 0), (Rgb{127, 127, 127}));
    EXPECT_EQ(pixel(out, 25, 11), (Rgb{127, 127, 127}));
}

TEST(AverageWrap, StripWidthIsATenthOfTheWidthWithinOneAndTheBorder) {
    // Column x has red x; the left band's red is the mean of the first s columns, rounded down.
    auto left_red = [](uint32_t w, uint32_t border) {
        const RgbImage in = generated(w, 40, [](uint32_t x, uint32_t) {
            return Rgb{uint8_t(x), 0, 0};
        });
        // Reads column 0 in row m, the first row below the top corner, since the corner itself
        // mixes all four bands.
        return pixel(average_wrap(in, border), 0, std::min({border, w, 40u})).r;
    };
    EXPECT_EQ(left_red(15, 5), 0);     // s = 1
    EXPECT_EQ(left_red(250, 20), 9);   // s = 20: mean of 0..19 = 9.5
    EXPECT_EQ(left_red(250, 30), 12);  // s = 25: mean of 0..24 = 12
}

TEST(AverageWrap, FourByThreeAverages) {
    const RgbImage in = four_by_three();
    // A tenth of 4 rounds down to 0, and the lower limit lifts it to 1. The output is 8 x 7 with
    // the centre at columns 2 to 5 and rows 2 to 4.
    const RgbImage out = average_wrap(in, 2);  // s = 1
    // left column x=0: red 1, green mean(2, 22, 42) = 22; right x=3: red 31.
    EXPECT_EQ(pixel(out, 0, 3), (Rgb{1, 22, 7}));
    EXPECT_EQ(pixel(out, 7, 3), (Rgb{31, 22, 7}));
    // top row: red mean(1, 11, 21, 31) = 16, green 2; bottom: green 42.
    EXPECT_EQ(pixel(out, 3, 0), (Rgb{16, 2, 7}));
    EXPECT_EQ(pixel(out, 3, 6), (Rgb{16, 42, 7}));
    // corner: floor((1 + 31 + 16 + 16) / 4) = 16, floor((22 + 22 + 2 + 42) / 4) = 22.
    EXPECT_EQ(pixel(out, 0, 0), (Rgb{16, 22, 7}));
}

TEST(SolidColorWrap, FillsBandsAndCornersWithTheColour) {
    const RgbImage out = solid_color_wrap(four_by_three(), 1, Rgb{255, 128, 0});
    EXPECT_EQ(pixel(out, 0, 0), (Rgb{255, 128, 0}));
    EXPECT_EQ(pixel(out, 5, 2), (Rgb{255, 128, 0}));
    EXPECT_EQ(pixel(out, 2, 4), (Rgb{255, 128, 0}));
    expect_centre_is_input(out, four_by_three(), 1);
}

TEST(ParseHexColor, ReadsLenientlyAsTheSolidWrapDoes) {
    // Leading # signs are skipped, and fewer than six characters make the whole colour grey 128.
    // Otherwise each pair is read alone: one that is not plain hex, such as +f, gives 128 for its
    // channel, and characters after the sixth are dropped. In #zz8000 the green 128 is the real
    // value of 80; only red fell back. Pairs are counted in characters, not bytes: the two-byte
    // letter and f form the first pair, then come 80 and 00. The literals are split to end the hex
    // escape before the f.
    const struct {
        const char* text;
        Rgb expected;
    } cases[] = {
        {"#ff8000", {255, 128, 0}},
        {"##ff8000", {255, 128, 0}},
        {"ff8000", {255, 128, 0}},
        {"#FF80aA", {255, 128, 170}},
        {"#fff", {128, 128, 128}},
        {"", {128, 128, 128}},
        {"#zz8000", {128, 128, 0}},
        {"#ff8000ee", {255, 128, 0}},
        {"#+f8000", {128, 128, 0}},
        {"#\xc3\xa4"
         "f8000",
         {128, 128, 0}},
        {"#\xc3\xa4"
         "f80",
         {128, 128, 128}},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_hex_color(c.text), c.expected) << c.text;
}

TEST(WrapInto, ComposesTheBorderStraightIntoALargerCanvas) {
    const RgbImage in = four_by_three();
    // The picture holds no white, its blue being 7, so a stray write outside the target shows up.
    // The wrapped picture covers columns 3 to 10 and rows 2 to 8.
    RgbImage canvas = testing::filled(14, 13, Rgb{255, 255, 255});
    mirror_wrap_into({canvas, 3, 2}, in, 2, 1);
    const RgbImage alone = mirror_wrap(in, 2, 1);
    for (uint32_t y = 0; y < 13; ++y) {
        for (uint32_t x = 0; x < 14; ++x) {
            const bool inside = x >= 3 && x < 11 && y >= 2 && y < 9;
            ASSERT_EQ(pixel(canvas, x, y),
                      (inside ? pixel(alone, x - 3, y - 2) : Rgb{255, 255, 255}));
        }
    }
}

// The wrap a canvas record names, each the same pixels as its own step, placed at the corner.
TEST(WrapInto, EveryMethodComposesWhatItsOwnStepReturns) {
    const RgbImage in = four_by_three();
    struct Case {
        WrapMethod method;
        RgbImage alone;
    };
    const Case cases[] = {
        {WrapMethod::mirror(), mirror_wrap(in, 2, 1)},
        {WrapMethod::solid_color("#3a7bd5"), solid_color_wrap(in, 2, Rgb{58, 123, 213})},
        {WrapMethod::stretch(), stretch_wrap(in, 2)},
        {WrapMethod::average_color(), average_wrap(in, 2)},
        {WrapMethod::image_wrap(), in},  // no border: the picture alone
    };
    for (const Case& c : cases) {
        RgbImage canvas = testing::filled(14, 13, Rgb{255, 255, 255});
        wrap_into({canvas, 3, 2}, in, c.method, 2, 1);
        for (uint32_t y = 0; y < canvas.height; ++y) {
            for (uint32_t x = 0; x < canvas.width; ++x) {
                const bool inside =
                    x >= 3 && x < 3 + c.alone.width && y >= 2 && y < 2 + c.alone.height;
                ASSERT_EQ(pixel(canvas, x, y),
                          (inside ? pixel(c.alone, x - 3, y - 2) : Rgb{255, 255, 255}))
                    << int(c.method.kind) << " at " << x << "," << y;
            }
        }
    }
}

// A target that cannot hold the wrapped picture is refused before anything is written.
TEST(WrapInto, ATargetThatCannotHoldThePictureIsRefusedUntouched) {
    const RgbImage in = four_by_three();  // wrapped with border 2: 8 x 7
    struct Case {
        uint32_t canvas_w, canvas_h, x, y;
        WrapMethod method;
        const char* message;  // empty: fits
    };
    // Each refusal exceeds the canvas in one direction, for example 2 + 8 = 10 columns in a canvas
    // of 9. For the offset 4294967295, adding 8 in 32 bits would give 7, which looks like a fit
    // into 8.
    const Case cases[] = {
        {8, 7, 0, 0, WrapMethod::mirror(), ""},
        {7, 7, 0, 0, WrapMethod::mirror(),
         "mirror_wrap_into: a 8 x 7 region at (0, 0) does not fit into a 7 x 7 image"},
        {8, 6, 0, 0, WrapMethod::stretch(),
         "stretch_wrap_into: a 8 x 7 region at (0, 0) does not fit into a 8 x 6 image"},
        {9, 9, 2, 0, WrapMethod::average_color(),
         "average_wrap_into: a 8 x 7 region at (2, 0) does not fit into a 9 x 9 image"},
        {9, 9, 0, 3, WrapMethod::solid_color("#000000"),
         "solid_color_wrap_into: a 8 x 7 region at (0, 3) does not fit into a 9 x 9 image"},
        {5, 3, 2, 0, WrapMethod::image_wrap(),
         "wrap_into: a 4 x 3 region at (2, 0) does not fit into a 5 x 3 image"},
        {4, 3, 0, 0, WrapMethod::image_wrap(), ""},
        // Beyond 32 bits the sum must not wrap around into a fit.
        {8, 7, 0xFFFFFFFFu, 0, WrapMethod::mirror(),
         "mirror_wrap_into: a 8 x 7 region at (4294967295, 0) does not fit into a 8 x 7 image"},
    };
    for (const Case& c : cases) {
        RgbImage canvas = testing::filled(c.canvas_w, c.canvas_h, Rgb{1, 1, 1});
        const RgbImage before = canvas;
        const std::string expected = c.message;
        try {
            wrap_into({canvas, c.x, c.y}, in, c.method, 2, 1);
            // Reached only if nothing was thrown, which is right just for the cases with an empty
            // message. An exception in such a case fails on the comparison with what().
            EXPECT_EQ(expected, "") << "no refusal";
        } catch (const ImageTargetTooSmall& e) {
            EXPECT_EQ(std::string(e.what()), expected);
            EXPECT_EQ(canvas.samples, before.samples) << expected;
        }
    }
}

}  // namespace
}  // namespace tvq

namespace tvq {
namespace {

TEST(SideWrap, DecodedInputIsConvertedUnlessTheBorderIsZero) {
    DecodedImage wide;
    wide.width = 3;
    wide.height = 2;
    wide.layout = PixelLayout::Rgb16;
    wide.samples.resize(3 * 2 * 3 * 2);
    auto* s = reinterpret_cast<uint16_t*>(wide.samples.data());
    for (size_t i = 0; i < 18; ++i) s[i] = 65535;
    for (const DecodedImage& same :
         {mirror_wrap(wide, 0, 3), stretch_wrap(wide, 0), average_wrap(wide, 0),
          solid_color_wrap(wide, 0, Rgb{1, 2, 3})}) {
        EXPECT_EQ(same.layout, PixelLayout::Rgb16);
        EXPECT_EQ(same.samples, wide.samples);
    }
    // A border of 1 forces the conversion, where 65535 must become 255. White stays white under
    // all four steps: the mirror's feather is limited to 1, so t = 0.5 and 127.5 + 127.5 is
    // exactly 255.
    for (const DecodedImage& out :
         {mirror_wrap(wide, 1, 3), stretch_wrap(wide, 1), average_wrap(wide, 1),
          solid_color_wrap(wide, 1, Rgb{255, 255, 255})}) {
        EXPECT_EQ(out.layout, PixelLayout::Rgb8);
        EXPECT_EQ(out.width, 5u);
        EXPECT_EQ(out.height, 4u);
        EXPECT_TRUE(std::all_of(out.samples.begin(), out.samples.end(),
                                [](uint8_t v) { return v == 255; }));
    }
}

}  // namespace
}  // namespace tvq

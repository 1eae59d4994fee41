/*
 * Holds the resampling functions to results worked out by other means: slow double-precision
 * convolution for the Lanczos and triangle kernels, exact coverage means for area averaging, and a
 * few values calculated by hand. Sources come from a repeatable noisy generator, pass through the
 * function under test and through the reference, and the worst difference of any sample must stay
 * within one level. The region tests instead take resample or resample_into as their expected
 * value, so they mean little while the reference tests fail. Where two routes must agree exactly,
 * such as thread counts, whole-pixel regions and the releasing form, samples are compared without
 * tolerance.
 */
#include "processing/resize.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <mutex>
#include <numbers>
#include <optional>
#include <vector>

#include "support/image_fixtures.h"
#include "support/test_images.h"

namespace tvq {
namespace {

// A photo-like image with fine detail: gradients, hard edges and pseudo-random noise.
RgbImage detailed_image(uint32_t w, uint32_t h) {
    // The seed is fixed, so two calls with the same size give the same image, and a failing case
    // can be repeated.
    RgbImage img = testing::gradient_image(w, h);
    uint32_t seed = 12345;
    for (auto& s : img.samples) {
        seed = seed * 1664525u + 1013904223u;
        // The top five bits of the seed give 0 to 31, so the noise added is -16 to 15. High bits
        // are taken because the low bits of such a generator repeat after short cycles. The clamp
        // matters near the ends: 250 with noise 15 would be 265, which would wrap to 9 in a byte.
        s = uint8_t(std::clamp(int(s) + int(seed >> 27) - 16, 0, 255));
    }
    return img;
}

// Double-precision separable convolution with the same kernels, as the definition says:
// source centre (i + 0.5), output centre (o + 0.5) * scale, the kernel widened by the scale
// when shrinking, weights inside the image normalised to one.
std::vector<std::vector<std::pair<uint32_t, double>>> reference_weights(uint32_t in, uint32_t out,
                                                                        bool lanczos) {
    // scale is the number of source pixels per output pixel. From 97 to 31 it is about 3.13, so a
    // Lanczos kernel of radius 3 reaches about 9.4 source pixels to each side; from 97 to 150 it
    // is below one and widen stays 1, which keeps the kernel at its own width.
    const double scale = double(in) / out, widen = std::max(1.0, scale);
    const double radius = lanczos ? 3.0 : 1.0;
    auto kernel = [&](double x) {
        x = std::abs(x);
        if (!lanczos) return std::max(0.0, 1.0 - x);
        if (x >= 3.0) return 0.0;
        // The centre needs its own case, since the formula below would divide zero by zero there.
        if (x == 0.0) return 1.0;
        const double a = std::numbers::pi * x;
        return std::sin(a) / a * std::sin(a / 3.0) / (a / 3.0);
    };
    std::vector<std::vector<std::pair<uint32_t, double>>> all(out);
    for (uint32_t o = 0; o < out; ++o) {
        const double c = (o + 0.5) * scale;
        double sum = 0;
        // Every source pixel is tried for every output pixel, which is slow but leaves no window
        // arithmetic to get wrong. Example with the triangle, 4 to 2, output 0: the centre is 1,
        // pixels 0 and 1 lie at t = -0.25 and 0.25 and weigh 0.75, pixel 2 lies at 0.75 and weighs
        // 0.25, and pixel 3 at 1.25 is outside.
        for (int64_t i = 0; i < int64_t(in); ++i) {
            const double t = (i + 0.5 - c) / widen;
            if (std::abs(t) >= radius) continue;
            all[o].push_back({uint32_t(i), kernel(t)});
            sum += kernel(t);
        }
        // Near the borders part of the kernel falls outside the image and is dropped. Dividing by
        // the sum of what is left makes up for it; otherwise the edges would change in brightness.
        // In the 4 to 2 example the sum is 1.75, giving weights of 3/7, 3/7 and 1/7.
        for (auto& p : all[o]) p.second /= sum;
    }
    return all;
}

// Resizes the width first and then the height, and returns interleaved samples as doubles. The
// result is neither rounded nor clamped: Lanczos has negative lobes, so values below 0 or above
// 255 can occur and the caller has to bring them into range.
std::vector<double> reference_resize(const RgbImage& src, uint32_t w, uint32_t h, bool lanczos) {
    const auto wx = reference_weights(src.width, w, lanczos);
    const auto wy = reference_weights(src.height, h, lanczos);
    // The intermediate image already has the output width but still the source height. Keeping it
    // in doubles lets overshoot from the first pass reach the second intact.
    std::vector<double> mid(size_t(src.height) * w * 3, 0.0), out(size_t(h) * w * 3, 0.0);
    for (uint32_t y = 0; y < src.height; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            for (auto [i, wt] : wx[x]) {
                for (int c = 0; c < 3; ++c)
                    mid[(size_t(y) * w + x) * 3 + c] += wt * src.at(i, y)[c];
            }
        }
    }
    for (uint32_t y = 0; y < h; ++y) {
        for (auto [j, wt] : wy[y]) {
            // The weight of a source row is the same for its whole width, so the row is added as
            // one run of w * 3 samples.
            for (size_t k = 0; k < size_t(w) * 3; ++k)
                out[size_t(y) * w * 3 + k] += wt * mid[size_t(j) * w * 3 + k];
        }
    }
    return out;
}

TEST(ResizeExact, ZeroSidesGiveABlackImageOfAtLeastOnePixel) {
    const RgbImage src = detailed_image(20, 10);
    // Each entry is the requested width and height, then the expected ones. One zero side is
    // enough to make the whole image black, so 0 x 100 gives a black column of 1 x 100.
    for (auto [w, h, ew, eh] :
         std::vector<std::array<uint32_t, 4>>{{0, 100, 1, 100}, {0, 0, 1, 1}, {30, 0, 30, 1}}) {
        const RgbImage out = resize_exact(src, w, h);
        EXPECT_EQ(out.width, ew);
        EXPECT_EQ(out.height, eh);
        EXPECT_TRUE(
            std::all_of(out.samples.begin(), out.samples.end(), [](uint8_t v) { return v == 0; }));
    }
}

TEST(ResizeExact, TheSameSizeGivesTheSameSamples) {
    const RgbImage src = detailed_image(33, 17);
    EXPECT_TRUE(resize_exact(src, 33, 17).samples == src.samples);
    // One axis unchanged keeps that axis exact: a 33-wide column stays the same column.
    const RgbImage column = detailed_image(1, 40);
    // With a single source column, each output pixel can draw on that column alone, so its
    // normalised weight is one and the copies must be exact, not just close.
    const RgbImage wide = resize_exact(column, 5, 40);
    for (uint32_t y = 0; y < 40; ++y) {
        for (uint32_t x = 0; x < 5; ++x) {
            EXPECT_TRUE(std::equal(column.at(0, y), column.at(0, y) + 3, wide.at(x, y)));
        }
    }
}

TEST(Resample, OneColourStaysThatColourWithEveryKernelAndSize) {
    RgbImage src = RgbImage::uninitialized(1, 1);
    // A one-pixel source leaves a single weight per axis, however far the kernel reaches.
    src.samples = {201, 7, 99};
    RgbImage flat = RgbImage::uninitialized(57, 23);
    // The three channels differ, so a mix-up of channels shows as well as a drift in brightness.
    for (size_t i = 0; i < flat.samples.size(); ++i)
        flat.samples[i] = uint8_t(i % 3 == 0 ? 250 : i % 3 == 1 ? 3 : 128);
    for (auto filter :
         {ResampleFilter::Lanczos3, ResampleFilter::Triangle, ResampleFilter::AreaAverage}) {
        const RgbImage grown = resample(src, 40, 30, filter);
        ASSERT_EQ(grown.samples.size(), 40u * 30 * 3);
        for (size_t i = 0; i < grown.samples.size(); i += 3) {
            ASSERT_EQ(grown.samples[i], 201);
            ASSERT_EQ(grown.samples[i + 1], 7);
            ASSERT_EQ(grown.samples[i + 2], 99);
        }
        // The sizes cover shrinking, growing, a kept width (57 x 4) and a reduction to one pixel.
        // Equality is exact: a set of weights that does not add up to one would shift the 250
        // first.
        for (auto [w, h] :
             std::vector<std::pair<uint32_t, uint32_t>>{{7, 3}, {113, 50}, {57, 4}, {1, 1}}) {
            const RgbImage out = resample(flat, w, h, filter);
            for (size_t i = 0; i < out.samples.size(); i += 3) {
                ASSERT_EQ(out.samples[i], 250) << w << "x" << h;
                ASSERT_EQ(out.samples[i + 1], 3);
                ASSERT_EQ(out.samples[i + 2], 128);
            }
        }
    }
}

TEST(Resample, MatchesADoublePrecisionReferenceWithinOne) {
    const RgbImage src = detailed_image(97, 61);
    struct Case {
        uint32_t w, h;
        bool lanczos;
    };
    // The sizes mix growing and shrinking per axis, and 97 x 200 keeps the width so that the
    // height alone is resampled.
    for (const Case& c :
         {Case{150, 40, true}, Case{31, 77, true}, Case{97, 200, true}, Case{300, 190, true},
          Case{12, 9, true}, Case{40, 25, false}, Case{96, 60, false}}) {
        const RgbImage out = resample(
            src, c.w, c.h, c.lanczos ? ResampleFilter::Lanczos3 : ResampleFilter::Triangle);
        const auto ref = reference_resize(src, c.w, c.h, c.lanczos);
        int worst = 0;
        for (size_t i = 0; i < ref.size(); ++i) {
            // The reference is clamped before rounding because the output is stored in bytes: an
            // overshoot to 258.3 has to compare as 255.
            const int expected = int(std::lround(std::clamp(ref[i], 0.0, 255.0)));
            worst = std::max(worst, std::abs(expected - int(out.samples[i])));
        }
        EXPECT_LE(worst, 1) << c.w << "x" << c.h;
    }
}

// Extreme aspect changes and large factors: one axis shrunk hundreds of times while the other
// grows, and a shrink so strong that each output pixel weighs thousands of source pixels.
TEST(Resample, MatchesTheReferenceAtExtremeFactors) {
    struct Case {
        uint32_t sw, sh, w, h;
        bool lanczos;
    };
    // From 4000 to 3 the scale is 1333.3, so a Lanczos kernel reaches 4000 pixels to each side and
    // every output pixel weighs the entire row. Each weight is then tiny, and small errors in them
    // could add up to more than one level.
    for (const Case& c :
         {Case{1200, 5, 4, 300, true}, Case{5, 1200, 700, 3, true}, Case{3000, 7, 2, 7, true},
          Case{7, 3000, 7, 1, true}, Case{4000, 3, 3, 3, true}, Case{2, 2, 601, 3, true},
          Case{1200, 5, 4, 300, false}, Case{4000, 3, 3, 2, false}, Case{3, 2, 500, 301, false}}) {
        const RgbImage src = detailed_image(c.sw, c.sh);
        const RgbImage out = resample(
            src, c.w, c.h, c.lanczos ? ResampleFilter::Lanczos3 : ResampleFilter::Triangle);
        const auto ref = reference_resize(src, c.w, c.h, c.lanczos);
        int worst = 0;
        for (size_t i = 0; i < ref.size(); ++i) {
            const int expected = int(std::lround(std::clamp(ref[i], 0.0, 255.0)));
            worst = std::max(worst, std::abs(expected - int(out.samples[i])));
        }
        EXPECT_LE(worst, 1) << c.sw << "x" << c.sh << " to " << c.w << "x" << c.h;
    }
}

// Area averaging against the exact mean of the covered parts, at logo-thumbnail factors:
// strong reductions, enlargements, and both at once.
TEST(Resample, AreaAverageMatchesTheExactCoverageMean) {
    // Gives, for each output pixel, the share of its span that every source pixel covers. From 20
    // to 128 the scale is 0.15625, and output 6 spans 0.9375 to 1.09375: pixel 0 covers 0.0625 of
    // it and pixel 1 0.09375, so they weigh 0.4 and 0.6. The shares add up to one without
    // normalising.
    auto coverage = [](uint32_t in, uint32_t out) {
        const double scale = double(in) / out;
        std::vector<std::vector<std::pair<uint32_t, double>>> all(out);
        for (uint32_t o = 0; o < out; ++o) {
            for (uint32_t i = 0; i < in; ++i) {
                const double w =
                    std::min<double>(i + 1, (o + 1) * scale) - std::max<double>(i, o * scale);
                if (w > 0) all[o].push_back({i, w / scale});
            }
        }
        return all;
    };
    struct Case {
        uint32_t sw, sh, w, h;
    };
    for (const Case& c : {Case{10000, 3, 128, 1}, Case{3, 2000, 1, 128}, Case{20, 20, 128, 128},
                          Case{1000, 250, 128, 32}, Case{997, 13, 128, 128}}) {
        const RgbImage src = detailed_image(c.sw, c.sh);
        const RgbImage out = resample(src, c.w, c.h, ResampleFilter::AreaAverage);
        const auto wx = coverage(c.sw, c.w), wy = coverage(c.sh, c.h);
        int worst = 0;
        for (uint32_t y = 0; y < c.h; ++y) {
            for (uint32_t x = 0; x < c.w; ++x) {
                for (int ch = 0; ch < 3; ++ch) {
                    double v = 0;
                    for (auto [j, wj] : wy[y]) {
                        // The area shared by two rectangles is the product of their overlaps along
                        // x and y, so the two weight lists can simply be multiplied.
                        for (auto [i, wi] : wx[x]) v += wj * wi * src.at(i, j)[ch];
                    }
                    worst = std::max(worst, std::abs(int(std::lround(v)) - int(out.at(x, y)[ch])));
                }
            }
        }
        EXPECT_LE(worst, 1) << c.sw << "x" << c.sh << " to " << c.w << "x" << c.h;
    }
}

TEST(Resample, BandsAcrossThreadsGiveTheSameImageAsOneThread) {
    const RgbImage src = detailed_image(640, 480);
    // 640 x 900 keeps the width and 1000 x 480 keeps the height, so the split into bands is also
    // checked when one axis stays as it is.
    for (auto [w, h] : std::vector<std::pair<uint32_t, uint32_t>>{
             {777, 555}, {201, 133}, {640, 900}, {1000, 480}}) {
        const RgbImage one = resample(src, w, h, ResampleFilter::Lanczos3, 1);
        const RgbImage many = resample(src, w, h, ResampleFilter::Lanczos3, 8);
        EXPECT_TRUE(one.samples == many.samples) << w << "x" << h;
    }
    RgbaImage rgba = RgbaImage::uninitialized(300, 200);
    // The byte conversion wraps modulo 256, which gives all four channels, alpha included,
    // changing values.
    for (size_t i = 0; i < rgba.samples.size(); ++i) rgba.samples[i] = uint8_t(i * 7);
    EXPECT_TRUE(resample(rgba, 450, 130, ResampleFilter::Triangle, 1).samples ==
                resample(rgba, 450, 130, ResampleFilter::Triangle, 6).samples);
}

TEST(Resample, AreaAverageTakesTheMeanOfTheCoveredPixels) {
    RgbImage src = RgbImage::uninitialized(4, 2);
    // Rows follow each other: 0, 100, 20, 40 on top and 200, 0, 60, 80 below. Each output pixel
    // covers a block of 2 x 2.
    const uint8_t values[] = {0, 100, 20, 40, 200, 0, 60, 80};
    // All three channels of a pixel get the same value, so checking the first sample of each
    // output pixel is enough.
    for (size_t p = 0; p < 8; ++p) std::fill_n(src.samples.begin() + p * 3, 3, values[p]);
    const RgbImage out = resample(src, 2, 1, ResampleFilter::AreaAverage);
    EXPECT_EQ(out.samples[0], 75);  // (0 + 100 + 200 + 0) / 4
    EXPECT_EQ(out.samples[3], 50);  // (20 + 40 + 60 + 80) / 4
}

DecodedImage decoded(uint32_t w, uint32_t h, PixelLayout layout) {
    DecodedImage img;
    img.width = w;
    img.height = h;
    img.layout = layout;
    // The layout has to be set before this, since the image itself is asked for its bytes per
    // pixel.
    img.samples.assign(size_t(w) * h * img.bytes_per_pixel(), 77);
    return img;
}

TEST(DownscaleToLongEdge, ReducesOnlyWhatExceedsTheEdge) {
    struct Case {
        uint32_t w, h, edge, ew, eh;
    };
    // The long side becomes the edge and the short side is rounded to the nearest pixel, but not
    // below one. 1000 * 1000 / 1998 is 500.5003 and gives 501, while 1000 * 1000 / 1999 is 500.25
    // and gives 500; 10 * 128 / 2000 is 0.64 and gives 1.
    for (const Case& c : {Case{1998, 1000, 1000, 1000, 501}, Case{1000, 1999, 1000, 500, 1000},
                          Case{1500, 1000, 1000, 1000, 667}, Case{1000, 667, 200, 200, 133},
                          Case{10, 2000, 128, 1, 128}, Case{3, 1, 2, 2, 1}}) {
        const DecodedImage out =
            downscale_to_long_edge(decoded(c.w, c.h, PixelLayout::Rgba8), c.edge);
        EXPECT_EQ(out.width, c.ew) << c.w << "x" << c.h;
        EXPECT_EQ(out.height, c.eh) << c.w << "x" << c.h;
        EXPECT_EQ(out.layout, PixelLayout::Rgb8);
        // Alpha is 77 too, so this also shows that colour is not multiplied by alpha when the
        // layout becomes Rgb8; that would give about 23.
        EXPECT_EQ(out.samples[0], 77);
    }
    // Fitting images come back unchanged, in their own layout.
    for (auto [w, h] : std::vector<std::pair<uint32_t, uint32_t>>{{800, 600}, {1000, 1000}}) {
        const DecodedImage in = decoded(w, h, PixelLayout::Rgba16);
        const DecodedImage out = downscale_to_long_edge(in, 1000);
        EXPECT_EQ(out.layout, PixelLayout::Rgba16);
        EXPECT_TRUE(out.samples == in.samples);
    }
}

// The pixels of `region` cut out of the image, for the reference of a whole-pixel region.
RgbImage cut(const RgbImage& img, uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
    RgbImage out = RgbImage::uninitialized(w, h);
    // Rows are copied one by one because the source rows are longer than the cut ones. The region
    // must lie inside the image; nothing here checks it.
    for (uint32_t r = 0; r < h; ++r) std::memcpy(out.row(r), img.at(x, y + r), out.stride());
    return out;
}

TEST(ResampleInto, AWholePixelRegionGivesResamplesPixelsOfTheCutOutInPlace) {
    const RgbImage img = detailed_image(203, 157);
    struct Case {
        uint32_t x, y, w, h, out_w, out_h;
    };
    // Enlarging, reducing, one axis copied, both copied.
    for (const Case& c : {Case{13, 7, 150, 101, 311, 77}, Case{0, 0, 203, 157, 40, 31},
                          Case{50, 20, 100, 100, 100, 57}, Case{3, 4, 99, 88, 99, 88}}) {
        for (ResampleFilter f :
             {ResampleFilter::Lanczos3, ResampleFilter::Triangle, ResampleFilter::AreaAverage}) {
            const RgbImage expected = resample(cut(img, c.x, c.y, c.w, c.h), c.out_w, c.out_h, f);
            // Written at (5, 9) of a larger canvas whose other pixels stay as they were.
            RgbImage canvas = RgbImage::uninitialized(c.out_w + 12, c.out_h + 11);
            // The marker value makes stray writes visible on all sides: the canvas leaves 5
            // columns to the left, 7 to the right, 9 rows above and 2 below.
            std::fill(canvas.samples.begin(), canvas.samples.end(), uint8_t{0xA5});
            resample_into(ImageTarget{canvas, 5, 9}, img,
                          SourceRegion{double(c.x), double(c.y), double(c.w), double(c.h)}, c.out_w,
                          c.out_h, f);
            for (uint32_t y = 0; y < canvas.height; ++y) {
                for (uint32_t x = 0; x < canvas.width; ++x) {
                    const bool inside = x >= 5 && y >= 9 && x < 5 + c.out_w && y < 9 + c.out_h;
                    // The expected image is addressed for inside pixels alone, as x - 5 and y - 9
                    // are unsigned and would wrap to huge values left of or above it.
                    const uint8_t* want = inside ? expected.at(x - 5, y - 9) : nullptr;
                    const uint8_t outside[3] = {0xA5, 0xA5, 0xA5};
                    ASSERT_EQ(std::memcmp(canvas.at(x, y), want ? want : outside, 3), 0)
                        << c.out_w << "x" << c.out_h << " at " << x << "," << y;
                }
            }
        }
    }
    RgbImage small = RgbImage::uninitialized(10, 10);
    // Ten columns starting at column 1 need a canvas 11 wide, so one missing column must be enough
    // to throw.
    EXPECT_THROW(resample_into(ImageTarget{small, 1, 0}, img, SourceRegion{0, 0, 50, 50}, 10, 10,
                               ResampleFilter::Lanczos3),
                 ImageTargetTooSmall);
}

TEST(ResampleInto, TheReleasingFormGivesTheSamePixelsAndEmptiesTheSource) {
    // Large enough for many bands, so that rows are given back while others are still read;
    // the larger source spans many huge pages, given back while buffers are kept for reuse too.
    struct Case {
        uint32_t w, h;
        SourceRegion region;
        uint32_t out_w, out_h;
        bool reused;
    };
    // The second case has an output as large as its region, so it copies whole pixels; the others
    // shrink the width and stretch the height.
    for (const Case& c : {Case{1500, 1300, {17, 31, 1400, 1200}, 900, 1700, false},
                          Case{2400, 2200, {5, 40, 2380, 2100}, 2380, 2100, false},
                          Case{2400, 2200, {5, 40, 2380, 2100}, 1700, 2900, true}}) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h) +
                     (c.reused ? ", buffers reused" : ""));
        // Declared before the images so that it outlives them: locals are destroyed in reverse
        // order, and the images therefore let go of their buffers while the scope is still active.
        std::optional<SampleBufferReuse> scope;
        if (c.reused) scope.emplace();
        const RgbImage img = detailed_image(c.w, c.h);
        RgbImage expected = RgbImage::uninitialized(c.out_w, c.out_h), got = expected;
        resample_into(ImageTarget{expected, 0, 0}, img, c.region, c.out_w, c.out_h,
                      ResampleFilter::Lanczos3);
        // The call below empties its source, so it is given a copy of its own.
        RgbImage consumed = img;
        resample_into_releasing(ImageTarget{got, 0, 0}, consumed, c.region, c.out_w, c.out_h,
                                ResampleFilter::Lanczos3);
        EXPECT_TRUE(got.samples == expected.samples);
        EXPECT_EQ(consumed.width, 0u);
        EXPECT_TRUE(consumed.samples.empty());
    }
}

TEST(ResampleInto, ASourceStillArrivingIsReadOnlyWhereItsRowsAreThere) {
    // The source's rows arrive only when asked for: until then they hold a colour no output
    // may show. Whatever the band split, every output row waits for the rows it reads, so the
    // result is the resample of the finished source. The cases: both passes, rows only (the
    // width kept), and a copy of whole pixels (no pass at all).
    struct Case {
        uint32_t w, h;
        SourceRegion region;
        uint32_t out_w, out_h;
    };
    for (const Case& c : {Case{1200, 1600, {7, 13, 1101, 1502}, 300, 411},
                          Case{640, 2000, {0, 31, 640, 1901}, 640, 700},
                          Case{500, 900, {10, 20, 300, 800}, 300, 800}}) {
        const RgbImage img = detailed_image(c.w, c.h);
        RgbImage expected = RgbImage::uninitialized(c.out_w, c.out_h), got = expected;
        resample_into(ImageTarget{expected, 0, 0}, img, c.region, c.out_w, c.out_h,
                      ResampleFilter::Lanczos3);
        RgbImage arriving = testing::filled(c.w, c.h, Rgb{255, 0, 255});
        std::mutex mutex;
        // Both counters are shared with the callback, which may run on several threads, so it
        // takes the mutex before touching them.
        uint32_t arrived = 0, asked = 0;
        // The callback receives a number of rows counted from the top, and those rows must be in
        // place when it returns. Requests may repeat or come out of order: after 300, a request
        // for 200 copies nothing, and one for 500 copies rows 300 to 499.
        resample_into_releasing(ImageTarget{got, 0, 0}, arriving, c.region, c.out_w, c.out_h,
                                ResampleFilter::Lanczos3, [&](uint32_t rows) {
                                    std::lock_guard lock(mutex);
                                    // A failed assertion here leaves the callback and not the
                                    // test, so the resample carries on with rows that never
                                    // arrived.
                                    ASSERT_LE(rows, c.h);
                                    for (; arrived < rows; ++arrived) {
                                        std::memcpy(arriving.row(arrived), img.row(arrived),
                                                    img.stride());
                                    }
                                    asked = std::max(asked, rows);
                                });
        EXPECT_TRUE(got.samples == expected.samples) << c.w << " x " << c.h;
        // The regions end above the last row, for example at 13 + 1502 = 1515 of 1600, so the
        // output alone would not need the final rows.
        EXPECT_EQ(asked, c.h) << "the whole source is waited for before it is let go";
        EXPECT_TRUE(arriving.samples.empty());
    }
}

TEST(ResampleInto, AFractionalRegionKeepsTheFullSizeGeometry) {
    // Waves along x and y, steep enough that an output pixel half a source pixel out of place
    // shows by several levels. The same region taken from a half-size copy, at half the
    // coordinates, must put every output pixel where the full-size resample puts it.
    const uint32_t w = 800, h = 600;
    RgbImage full = RgbImage::uninitialized(w, h);
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            uint8_t* p = full.at(x, y);
            // Values stay between 28 and 228, so nothing is clipped. At its steepest this wave
            // changes by about 13 levels per pixel and the one along y by about 17, so a shift of
            // half a pixel shows as roughly 6 to 9 levels, well above the limit of 3.
            p[0] = uint8_t(std::lround(128 + 100 * std::sin(2 * std::numbers::pi * x / 48)));
            p[1] = uint8_t(std::lround(128 + 100 * std::sin(2 * std::numbers::pi * y / 36)));
            p[2] = 128;
        }
    }
    const RgbImage half = resample(full, w / 2, h / 2, ResampleFilter::AreaAverage);
    // The odd start and height turn into 50.5, 38.5 and 200.5 in the half-size copy, so a region
    // rounded to whole pixels would be noticed.
    const uint32_t x0 = 101, y0 = 77, cw = 500, ch = 401, out_w = 240, out_h = 190;
    RgbImage direct = RgbImage::uninitialized(out_w, out_h), scaled = direct;
    resample_into(ImageTarget{direct, 0, 0}, full, SourceRegion{double(x0), double(y0), 500, 401},
                  out_w, out_h, ResampleFilter::Lanczos3);
    // The divisions must be in floating point: 101 / 2 in integers would give 50 and move the
    // region by a whole full-size pixel.
    resample_into(ImageTarget{scaled, 0, 0}, half,
                  SourceRegion{x0 / 2.0, y0 / 2.0, cw / 2.0, ch / 2.0}, out_w, out_h,
                  ResampleFilter::Lanczos3);
    int worst = 0;
    // The outer three pixels are skipped. There the kernel is cut off at the region's edge, which
    // falls in the middle of a half-size pixel, so the two results may differ for reasons other
    // than geometry.
    for (uint32_t y = 3; y + 3 < out_h; ++y) {
        for (uint32_t x = 3; x + 3 < out_w; ++x) {
            // The third channel is constant and would say nothing about position.
            for (int c = 0; c < 2; ++c) {
                worst = std::max(worst, std::abs(scaled.at(x, y)[c] - direct.at(x, y)[c]));
            }
        }
    }
    EXPECT_LE(worst, 3);
}

}  // namespace
}  // namespace tvq

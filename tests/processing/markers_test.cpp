#include "processing/markers.h"

#include <gtest/gtest.h>

#include <set>

#include "support/image_fixtures.h"

namespace tvq {
namespace {

using testing::filled;
using testing::pixel;

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kBlue{91, 156, 245};

MarkerConfig nothing_on() {
    MarkerConfig c;
    c.staple_spacing_mm = 50;
    c.line_color = {91, 156, 245};
    c.line_width = 0.2;
    return c;
}

// The set of (x, y) pixels that have the colour.
std::set<std::pair<uint32_t, uint32_t>> pixels_of(const RgbImage& img, Rgb colour) {
    std::set<std::pair<uint32_t, uint32_t>> out;
    for (uint32_t y = 0; y < img.height; ++y)
        for (uint32_t x = 0; x < img.width; ++x)
            if (pixel(img, x, y) == colour) out.insert({x, y});
    return out;
}

std::set<std::pair<uint32_t, uint32_t>> rect(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
    std::set<std::pair<uint32_t, uint32_t>> out;  // inclusive bounds
    for (uint32_t y = y0; y <= y1; ++y)
        for (uint32_t x = x0; x <= x1; ++x) out.insert({x, y});
    return out;
}

void add(std::set<std::pair<uint32_t, uint32_t>>& to,
         const std::set<std::pair<uint32_t, uint32_t>>& more) {
    to.insert(more.begin(), more.end());
}

TEST(Markers, BackMarginUnderTwoPixelsDrawsNothing) {
    MarkerConfig all = nothing_on();
    all.show_cut_lines = all.show_fold_lines = all.show_staple_marks = true;
    all.show_image_border = all.show_hanging_points = true;
    for (uint32_t bm : {0u, 1u}) {
        RgbImage canvas = filled(300, 200, kWhite);
        draw_markers(canvas, bm, 10, 300, all);
        EXPECT_EQ(pixels_of(canvas, kWhite).size(), 300u * 200u);
    }
}

TEST(Markers, CutLinesLieOnTheSheetEdgesClippedToTheCanvas) {
    // 300 dpi: K = 2; the top band covers only row 0, the bottom rows H-3 and H-2.
    MarkerConfig c = nothing_on();
    c.show_cut_lines = true;
    RgbImage canvas = filled(50, 40, kWhite);
    draw_markers(canvas, 10, 5, 300, c);
    auto expected = rect(0, 0, 49, 0);
    add(expected, rect(0, 37, 49, 38));
    add(expected, rect(0, 0, 0, 39));
    add(expected, rect(47, 0, 48, 39));
    EXPECT_EQ(pixels_of(canvas, kBlack), expected);
}

TEST(Markers, FoldTicksRunInwardFromTheEdgesAtTheFrontFolds) {
    // 72 dpi: lw = max(1, px(0.2)) = 1, D = 14. bm 20 + frame 10: folds at 30 and W - 30.
    MarkerConfig c = nothing_on();
    c.show_fold_lines = true;
    RgbImage canvas = filled(120, 100, kWhite);
    draw_markers(canvas, 20, 10, 72, c);
    std::set<std::pair<uint32_t, uint32_t>> expected;
    for (uint32_t x : {30u, 90u}) {
        add(expected, rect(x, 0, x, 13));
        add(expected, rect(x, 86, x, 99));
    }
    for (uint32_t y : {30u, 70u}) {
        add(expected, rect(0, y, 13, y));
        add(expected, rect(106, y, 119, y));
    }
    EXPECT_EQ(pixels_of(canvas, kBlue), expected);
}

TEST(Markers, StapleMarksSpreadFromTheCentreWhileTheyFitBetweenTheFolds) {
    // 72 dpi: L = px(7) = 20, T = 1, S = max(10, px(50)) = 142. bm = 40, fb = 100, W = 1100:
    // centre 550, marks at 550, then 692 and 408, 834 and 266, 976 and 124 (976 + 10 <= 1000,
    // 124 - 10 >= 100); 1118 and -18 fit no more.
    MarkerConfig c = nothing_on();
    c.show_staple_marks = true;
    RgbImage canvas = filled(1100, 150, kWhite);  // H <= 2 fb: no marks on the sides
    draw_markers(canvas, 40, 60, 72, c);
    std::set<std::pair<uint32_t, uint32_t>> expected;
    for (uint32_t x : {550u, 692u, 408u, 834u, 266u, 976u, 124u}) {
        add(expected, rect(x - 10, 20, x + 9, 20));    // ym = 20
        add(expected, rect(x - 10, 130, x + 9, 130));  // H - ym
    }
    EXPECT_EQ(pixels_of(canvas, kBlue), expected);
}

TEST(Markers, NarrowSpanGetsOnlyTheCentreStapleMark) {
    MarkerConfig c = nothing_on();
    c.show_staple_marks = true;
    c.staple_spacing_mm = 0;                     // S = 10 at any resolution
    RgbImage canvas = filled(215, 215, kWhite);  // span between the folds 15 < L = 20
    draw_markers(canvas, 40, 60, 72, c);
    // Centre 107 on every side; marks 20 long, 1 thick at ym = 20 and W - 20.
    std::set<std::pair<uint32_t, uint32_t>> expected;
    add(expected, rect(97, 20, 116, 20));
    add(expected, rect(97, 195, 116, 195));
    add(expected, rect(20, 97, 20, 116));
    add(expected, rect(195, 97, 195, 116));
    EXPECT_EQ(pixels_of(canvas, kBlue), expected);
}

TEST(Markers, HangingPointsSitAtAFifthOfTheSpanBetweenTheFolds) {
    // 72 dpi: R = 11. fb = 100, W = 1100: span 900, crosses at 280 and 820 on ym = 20.
    MarkerConfig c = nothing_on();
    c.show_hanging_points = true;
    RgbImage canvas = filled(1100, 300, kWhite);
    draw_markers(canvas, 40, 60, 72, c);
    std::set<std::pair<uint32_t, uint32_t>> expected;
    for (uint32_t x : {280u, 820u}) {
        add(expected, rect(x - 11, 20, x + 10, 20));
        add(expected, rect(x, 9, x, 30));
    }
    EXPECT_EQ(pixels_of(canvas, kBlack), expected);
}

TEST(Markers, ImageBorderOutlinesTheWrappedImage) {
    MarkerConfig c = nothing_on();
    c.show_image_border = true;
    RgbImage canvas = filled(60, 50, kWhite);
    draw_markers(canvas, 10, 5, 300, c);
    auto expected = rect(10, 10, 49, 10);
    add(expected, rect(10, 39, 49, 39));
    add(expected, rect(10, 10, 10, 39));
    add(expected, rect(49, 10, 49, 39));
    EXPECT_EQ(pixels_of(canvas, kBlack), expected);
}

TEST(Markers, LengthsAndThicknessesAt300Dpi) {
    // 300 dpi, back margin 300, frame 100: folds 400 in, ym = 150. D = 59; lineWidth 0.2 is 2
    // pixels, 0.05 one (0.1 mm at least); staple marks L = 83 long, T = 6 thick; R = 47.
    using Set = std::set<std::pair<uint32_t, uint32_t>>;
    auto ticks = [](uint32_t lo, uint32_t hi) {  // fold ticks of a 1000 x 900 sheet
        Set s;
        for (uint32_t x : {400u, 600u}) {
            add(s, rect(x - lo, 0, x + hi, 58));
            add(s, rect(x - lo, 841, x + hi, 899));
        }
        for (uint32_t y : {400u, 500u}) {
            add(s, rect(0, y - lo, 58, y + hi));
            add(s, rect(941, y - lo, 999, y + hi));
        }
        return s;
    };
    Set staple = rect(409, 147, 491, 152);  // the centre mark at 450, top and bottom
    add(staple, rect(409, 647, 491, 652));
    Set hanging;
    for (uint32_t x : {520u, 880u}) {  // span 600: 400 + 120 and 400 + 480
        add(hanging, rect(x - 47, 150, x + 46, 150));
        add(hanging, rect(x, 103, x, 196));
    }
    const struct {
        const char* name;
        bool fold, staples, hang;
        double line_width;
        uint32_t w, h;
        Rgb colour;
        Set expected;
    } cases[] = {
        {"fold ticks 0.2 mm", true, false, false, 0.2, 1000, 900, kBlue, ticks(1, 0)},
        {"fold ticks 0.05 mm", true, false, false, 0.05, 1000, 900, kBlue, ticks(0, 0)},
        {"staple marks", false, true, false, 0.2, 900, 800, kBlue, staple},
        {"hanging points", false, false, true, 0.2, 1400, 800, kBlack, hanging},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MarkerConfig m = nothing_on();
        m.show_fold_lines = c.fold;
        m.show_staple_marks = c.staples;
        m.show_hanging_points = c.hang;
        m.line_width = c.line_width;
        RgbImage canvas = filled(c.w, c.h, kWhite);
        draw_markers(canvas, 300, 100, 300, m);
        EXPECT_EQ(pixels_of(canvas, c.colour), c.expected);
    }
}

TEST(Markers, DegenerateSheetsAreClippedNotOverrun) {
    MarkerConfig all = nothing_on();
    all.show_cut_lines = all.show_fold_lines = all.show_staple_marks = true;
    all.show_image_border = all.show_hanging_points = true;
    all.line_width = -5;  // at least 0.1 mm
    for (auto [w, h] : {std::pair{1u, 1u}, {3u, 500u}, {500u, 3u}, {0u, 0u}}) {
        RgbImage canvas = filled(w, h, kWhite);
        draw_markers(canvas, 300, 4000000000u, 300, all);
        draw_markers(canvas, 4000000000u, 4000000000u, 4000000000u, all);
        EXPECT_EQ(canvas.samples.size(), size_t(w) * h * 3);
    }
}

}  // namespace
}  // namespace tvq

#include "processing/calibration_pattern.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "support/image_fixtures.h"
#include "utils/numbers.h"

namespace tvq {
namespace {

using testing::filled;
using testing::pixel;

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};
constexpr double kDpi = 150;

uint32_t at150(double mm) {
    return px(mm, kDpi);
}

CalibrationSheet sheet_of(uint32_t width_mm, uint32_t height_mm, bool realistic = false,
                          bool english = false) {
    CalibrationSheet s;
    s.width_mm = width_mm;
    s.height_mm = height_mm;
    s.realistic = realistic;
    s.english = english;
    s.width_text = uint_text(width_mm);
    s.height_text = uint_text(height_mm);
    s.unit_text = "mm";
    return s;
}

bool dark(Rgb c) {
    return c.r < 128 && c.g < 128 && c.b < 128;
}

// Centres of the clusters of dark pixels along one axis of a band: positions along the axis
// that hold any dark pixel, grouped where they lie less than `gap` apart.
std::vector<int64_t> ink_centres(const RgbImage& img, bool along_x, int64_t from, int64_t to,
                                 int64_t band0, int64_t band1, int64_t gap = 10) {
    std::vector<int64_t> hits;
    for (int64_t a = from; a < to; ++a) {
        for (int64_t b = band0; b < band1; ++b) {
            const auto x = uint32_t(along_x ? a : b), y = uint32_t(along_x ? b : a);
            if (dark(pixel(img, x, y))) {
                hits.push_back(a);
                break;
            }
        }
    }
    std::vector<int64_t> centres;
    for (size_t i = 0; i < hits.size();) {
        size_t j = i;
        while (j + 1 < hits.size() && hits[j + 1] - hits[j] < gap) ++j;
        centres.push_back((hits[i] + hits[j]) / 2);
        i = j + 1;
    }
    return centres;
}

// Whether the centres match the expected ones, each within `slack` pixels.
::testing::AssertionResult centres_near(const std::vector<int64_t>& got,
                                        const std::vector<int64_t>& want, int64_t slack = 3) {
    auto text = [](const std::vector<int64_t>& v) {
        std::string s;
        for (int64_t x : v) s += std::to_string(x) + " ";
        return s;
    };
    if (got.size() != want.size())
        return ::testing::AssertionFailure() << "got " << text(got) << "want " << text(want);
    for (size_t i = 0; i < got.size(); ++i) {
        if (std::abs(got[i] - want[i]) > slack)
            return ::testing::AssertionFailure() << "got " << text(got) << "want " << text(want);
    }
    return ::testing::AssertionSuccess();
}

std::set<int64_t> dark_columns(const RgbImage& img, uint32_t row, int64_t from, int64_t to) {
    std::set<int64_t> cols;
    for (int64_t x = from; x < to; ++x)
        if (dark(pixel(img, uint32_t(x), row))) cols.insert(x);
    return cols;
}

TEST(CalibrationSheet, SizeIsTheNominalSizeAtTheResolution) {
    struct Case {
        uint32_t width_mm, height_mm, dpi, width_px, height_px;
    } cases[] = {
        {200, 300, 150, 1181, 1772},
        {500, 500, 150, 2953, 2953},
        {15, 15, 150, 89, 89},
        {100, 50, 300, 1181, 591},
    };
    for (const Case& c : cases) {
        CalibrationSheet s = sheet_of(c.width_mm, c.height_mm);
        s.dpi = c.dpi;
        const RgbImage img = render_calibration_sheet(s);
        EXPECT_EQ(img.width, c.width_px) << c.width_mm;
        EXPECT_EQ(img.height, c.height_px) << c.height_mm;
    }
}

TEST(CalibrationSheet, TopRulerTicksSitOnWholeMillimetresAndEighthInches) {
    const RgbImage img = render_calibration_sheet(sheet_of(200, 300));
    const int64_t Y = at150(22), W = img.width;
    ASSERT_EQ(Y, 130);
    // Columns right of the left ruler's reach: every tick is two columns from px(x) - 1.
    const int64_t from = 220, to = W - 2;
    std::set<int64_t> metric, inch;
    for (uint32_t i = 1; i < 200; ++i) {
        for (int64_t c : {int64_t(at150(i)) - 1, int64_t(at150(i))})
            if (c >= from && c < to) metric.insert(c);
    }
    for (uint32_t n = 1; n <= 62; ++n) {
        for (int64_t c : {int64_t(at150(n * 3.175)) - 1, int64_t(at150(n * 3.175))})
            if (c >= from && c < to) inch.insert(c);
    }
    EXPECT_EQ(dark_columns(img, uint32_t(Y + 2), from, to), metric);  // hanging down
    EXPECT_EQ(dark_columns(img, uint32_t(Y - 1), from, to), inch);    // standing up
    // The ruler line itself: rows Y and Y + 1 across the whole width.
    EXPECT_EQ(dark_columns(img, uint32_t(Y), 0, W).size(), size_t(W));
    EXPECT_EQ(dark_columns(img, uint32_t(Y + 1), 0, W).size(), size_t(W));
}

TEST(CalibrationSheet, TickLengthsFollowTheScales) {
    const RgbImage img = render_calibration_sheet(sheet_of(200, 300));
    const int64_t Y = at150(22);
    // Dark rows running down from just below the line, or up from just above it.
    auto run = [&](int64_t x, int step) {
        int64_t n = 0;
        for (int64_t y = step > 0 ? Y + 2 : Y - 1;
             y >= 0 && dark(pixel(img, uint32_t(x), uint32_t(y))); y += step)
            ++n;
        return n;
    };
    struct Case {
        const char* what;
        double at_mm;
        int step;
        double tick_mm;
    } cases[] = {
        {"metric 50", 50, +1, 7},         {"metric 100", 100, +1, 7},
        {"metric 40", 40, +1, 5},         {"metric 45", 45, +1, 3},
        {"metric 47", 47, +1, 1.5},       {"inch 16/8", 16 * 3.175, -1, 7},
        {"inch 20/8", 20 * 3.175, -1, 5}, {"inch 18/8", 18 * 3.175, -1, 3},
        {"inch 22/8", 22 * 3.175, -1, 3}, {"inch 21/8", 21 * 3.175, -1, 1.5},
    };
    for (const Case& c : cases) EXPECT_EQ(run(at150(c.at_mm), c.step), at150(c.tick_mm)) << c.what;
}

TEST(CalibrationSheet, RulerNumbersStandAtWholeCentimetresAndInches) {
    const RgbImage img = render_calibration_sheet(sheet_of(200, 300));
    const int64_t W = img.width, H = img.height;
    // Top ruler, below the ticks: centimetres 4..19 (1..3 lie under the left ruler's texts).
    std::vector<int64_t> cm;
    for (uint32_t k = 4; k <= 19; ++k) cm.push_back(at150(10.0 * k));
    EXPECT_TRUE(centres_near(ink_centres(img, true, 220, W - 2, 174, 215, 16), cm));
    // Top ruler, above the ticks: inches 2..7 (62 eighths fit in 200 mm).
    std::vector<int64_t> in;
    for (uint32_t k = 2; k <= 7; ++k) in.push_back(at150(25.4 * k));
    EXPECT_TRUE(centres_near(ink_centres(img, true, 220, W - 2, 64, 85, 16), in));
    // Left ruler, right of the ticks: centimetres 4..29, less those under the instruction box
    // and beside the direction marker (from row H - 189).
    const int64_t box_top = (H - at150(110)) / 2, box_bottom = box_top + at150(110);
    const int64_t marker_top = H - at150(24) - at150(8);
    std::vector<int64_t> left;
    for (uint32_t k = 4; k <= 29; ++k) {
        const int64_t y = at150(10.0 * k);
        if ((y < box_top - 20 || y > box_bottom + 20) && y < marker_top - 20) left.push_back(y);
    }
    const auto found = ink_centres(img, false, 220, marker_top, 168, 215, 16);
    std::vector<int64_t> outside_box;
    for (int64_t y : found)
        if (y < box_top || y >= box_bottom) outside_box.push_back(y);
    EXPECT_TRUE(centres_near(outside_box, left));
}

TEST(CalibrationSheet, NarrowSheetKeepsItsLineAndBorderButHasNoTicks) {
    struct Case {
        uint32_t width_mm;
        bool tick_at_1mm;
    } cases[] = {{1, false}, {2, true}};
    for (const Case& c : cases) {
        const RgbImage img = render_calibration_sheet(sheet_of(c.width_mm, 300));
        const uint32_t Y = at150(22), W = img.width;
        const uint32_t x = at150(1);
        EXPECT_EQ(x < W && dark(pixel(img, x, Y + 4)), c.tick_at_1mm) << c.width_mm;
        EXPECT_TRUE(dark(pixel(img, 2, Y)) && dark(pixel(img, 3, Y + 1))) << c.width_mm;
        EXPECT_TRUE(dark(pixel(img, 0, 40)) && dark(pixel(img, W - 1, 40))) << c.width_mm;
        // Nothing else in the band below the line.
        for (uint32_t col = 2; col + 2 < W; ++col) {
            if (col + 1 == x || col == x) continue;
            EXPECT_FALSE(dark(pixel(img, col, Y + 4))) << c.width_mm << " col " << col;
        }
    }
}

TEST(CalibrationSheet, PlainPaperIsWhiteAndRealisticPaperIsTheGradient) {
    // At (1700, 72) of a 300 x 300 mm sheet nothing is drawn; x + y is half of W + H there.
    const RgbImage plain = render_calibration_sheet(sheet_of(300, 300));
    const RgbImage real = render_calibration_sheet(sheet_of(300, 300, true));
    ASSERT_EQ(plain.width + plain.height, 3544u);
    EXPECT_EQ(pixel(plain, 1700, 72), kWhite);
    EXPECT_EQ(pixel(real, 1700, 72), (Rgb{175, 180, 167}));
    EXPECT_EQ(pixel(real, 2, 2), (Rgb{219, 194, 160}));
    EXPECT_EQ(pixel(plain, 2, 2), kWhite);
    EXPECT_EQ(pixel(real, 1000, 1700), (Rgb{151, 172, 171}));  // t = 2700 / 3544
}

TEST(CalibrationSheet, SwatchesNeedRoomOnTheRight) {
    struct Case {
        uint32_t width_mm;
        Rgb at_300_300;     // cyan, or magenta painted over it when the magenta fits
        Rgb bottom_at_300;  // yellow, or black over it
    } cases[] = {
        {94, {0, 174, 239}, {255, 222, 23}},   // W = 555 < 561: magenta and black left out
        {96, {236, 0, 140}, {45, 42, 42}},     // W = 567: both start at column 6
        {200, {0, 174, 239}, {255, 222, 23}},  // both on the right, clear of column 300
    };
    for (const Case& c : cases) {
        const RgbImage img = render_calibration_sheet(sheet_of(c.width_mm, 300, true));
        const uint32_t bottom_row = img.height - at150(35) - 10;
        EXPECT_EQ(pixel(img, 300, 300), c.at_300_300) << c.width_mm;
        EXPECT_EQ(pixel(img, 300, bottom_row), c.bottom_at_300) << c.width_mm;
    }
    // A sheet narrower than the cyan swatch's end clips it at the edge.
    const RgbImage narrow = render_calibration_sheet(sheet_of(60, 300, true));
    EXPECT_EQ(pixel(narrow, narrow.width - 3, 300), (Rgb{0, 174, 239}));
}

TEST(CalibrationSheet, MarkerNeedsRoomForItsSizeAndTwoMargins) {
    struct Case {
        uint32_t width_mm;
        bool marker;
    } cases[] = {{15, false}, {30, true}, {40, true}};
    for (const Case& c : cases) {
        // Where the marker goes, left of the left ruler's inch ticks: a 15 mm sheet (89 px)
        // is not wider than its 16 px marker and two 47 px margins.
        const RgbImage img = render_calibration_sheet(sheet_of(c.width_mm, 300));
        const uint32_t s = at150(0.18 * c.width_mm), m = at150(8);
        uint64_t ink = 0;
        for (uint32_t y = img.height - s - m; y < img.height - m; ++y)
            for (uint32_t x = m; x < std::min(m + s, 88u); ++x) ink += dark(pixel(img, x, y));
        EXPECT_EQ(ink > 0, c.marker) << c.width_mm;
    }
}

// The text of one band of the sheet equals the text drawn alone at the place the layout
// gives: the language and the centring.
TEST(CalibrationSheet, TopTextsInBothLanguages) {
    struct Case {
        bool english;
        const char* note;
        const char* caption;
    } cases[] = {
        {false, "OBEN — diese Kante zuerst aus dem Drucker", "Rollenbreite (Lineal oben)"},
        {true, "TOP — leading edge of the print", "Roll width (top ruler)"},
    };
    const Typeface face;
    for (const Case& c : cases) {
        const RgbImage img = render_calibration_sheet(sheet_of(300, 300, false, c.english));
        const int64_t W = img.width;
        RgbImage want = filled(img.width, img.height, kWhite);
        const uint32_t note = at150(3.5), caption = at150(4.5);
        draw_sheet_text(want, face, (W - measure_sheet_text(face, c.note, note)) / 2, at150(2),
                        c.note, note, Rgb{100, 100, 100}, false);
        draw_sheet_text(want, face, (W - measure_sheet_text(face, c.caption, caption)) / 2,
                        at150(2) + at150(3.5) + at150(0.5), c.caption, caption, kBlack, false);
        uint64_t differ = 0;
        for (uint32_t y = 12; y < 57; ++y)
            for (uint32_t x = 250; x < img.width - 250; ++x)
                differ += !(pixel(img, x, y) == pixel(want, x, y));
        EXPECT_EQ(differ, 0u) << c.note;
    }
}

// The instruction box of a 200 x 300 mm sheet at 150 dpi, pixel for pixel: 170 mm wide (its
// narrowest) and 110 mm high, centred; the title, the instruction line and step 1 with the
// length before the width, the other steps one line each, and the footer.
TEST(CalibrationSheet, InstructionBoxInBothLanguages) {
    struct Case {
        bool english, realistic;
        const char* width_text;
        const char* height_text;
        const char* unit_text;
        const char* title;
        const char* instruction;
        std::vector<std::string> steps;
        const char* footer;
    } cases[] = {
        {false,
         false,
         "200",
         "300",
         "mm",
         "Materialkalibrierung",
         "Bitte Testbild mit Soll-Massen 300 × 200 mm drucken (Länge × Breite)",
         {"1. Mit 100 % Skalierung drucken (Soll-Mass: 300 × 200 mm, Länge × Breite)",
          "2. Trocknen lassen (mind. 24 h)",
          "3. Länge (Lineal links) und Breite (Lineal oben) messen",
          "4. Gemessene Werte in Tolvance unter Einstellungen > Materialkalibrierung eingeben"},
         "Tolvance · Materialkalibrierung"},
        {true,
         true,
         "7.9",
         "11.8",
         "in",
         "Material Calibration",
         "Please print this test image at target size 11.8 × 7.9 in (length × width)",
         {"1. Print at 100 % scale (target: 11.8 × 7.9 in, length × width)",
          "2. Let dry (at least 24 h)", "3. Measure length (left ruler) and width (top ruler)",
          "4. Enter the measured values in Tolvance under Settings > Material Calibration"},
         "Tolvance · Material Calibration"},
    };
    const Typeface face;
    for (const Case& c : cases) {
        CalibrationSheet sheet = sheet_of(200, 300, c.realistic, c.english);
        sheet.width_text = c.width_text;
        sheet.height_text = c.height_text;
        sheet.unit_text = c.unit_text;
        const RgbImage img = render_calibration_sheet(sheet);
        ASSERT_EQ(img.width, 1181u);
        ASSERT_EQ(img.height, 1772u);
        // bw = px(170) = 1004, bh = px(110) = 650, bx = 177 / 2, by = 1122 / 2, frame px(0.3).
        const int64_t bx = 88, by = 561, bw = 1004, bh = 650, cx = bx + 502;
        RgbImage want = filled(img.width, img.height, kWhite);
        draw_black_frame(want, bx, by, bw, bh, 2);
        auto centred = [&](const char* text, int64_t top, uint32_t size, Rgb colour) {
            const int64_t left = cx - int64_t(measure_sheet_text(face, text, size)) / 2;
            draw_sheet_text(want, face, left, top, text, size, colour, false);
        };
        // Fonts px(6.5) = 38, px(5.2) = 31, px(4.2) = 25; tops by + px(5.5), + px(6.5) +
        // px(3), + px(5.2) + px(4.5), then px(5.6) = 33 a line; the footer at by + bh - 32 - 25.
        centred(c.title, 593, 38, kBlack);
        centred(c.instruction, 649, 31, kBlack);
        for (size_t k = 0; k < c.steps.size(); ++k)
            draw_sheet_text(want, face, bx + 32, 707 + 33 * int64_t(k), c.steps[k], 25, kBlack,
                            false);
        centred(c.footer, 1154, 25, Rgb{110, 110, 110});
        uint64_t differ = 0;
        for (uint32_t y = uint32_t(by); y < uint32_t(by + bh); ++y)
            for (uint32_t x = uint32_t(bx); x < uint32_t(bx + bw); ++x)
                differ += !(pixel(img, x, y) == pixel(want, x, y));
        EXPECT_EQ(differ, 0u) << c.title;
    }
}

TEST(CalibrationSheet, LeftCaptionIsTurnedToReadUpwardsCentredOnTheLength) {
    const Typeface face;
    const char* caption = "Roll length (left ruler)";
    const RgbImage img = render_calibration_sheet(sheet_of(200, 300, false, true));
    // The caption drawn upright, then each of its letter pixels placed a quarter turn
    // counter-clockwise: strip column c, row r to sheet column px(2) + r, row top + w - 1 - c.
    const uint32_t size = at150(4.5);
    const int64_t w = measure_sheet_text(face, caption, size);
    RgbImage strip = filled(uint32_t(w), size + at150(2), kWhite);
    draw_sheet_text(strip, face, 0, 0, caption, size, kBlack, false);
    RgbImage want = filled(img.width, img.height, kWhite);
    const int64_t top = (int64_t(img.height) - w) / 2;
    for (uint32_t r = 0; r < strip.height; ++r) {
        for (uint32_t c = 0; c < strip.width; ++c) {
            const Rgb p = pixel(strip, c, r);
            if (p.r >= 250 && p.g >= 250 && p.b >= 250) continue;
            testing::set_pixel(want, at150(2) + r, uint32_t(top + w - 1 - c), p);
        }
    }
    // Left of the left ruler's numbers, below the "cm" caption and above the marker.
    uint64_t differ = 0, ink = 0;
    for (uint32_t y = 240; y < img.height - 200; ++y) {
        for (uint32_t x = 2; x < 52; ++x) {
            differ += !(pixel(img, x, y) == pixel(want, x, y));
            ink += dark(pixel(img, x, y));
        }
    }
    EXPECT_EQ(differ, 0u);
    EXPECT_GT(ink, 500u);
}

TEST(CalibrationSheet, WrapsAtWhiteSpaceAndNeverJoinsSteps) {
    const Typeface face;
    const uint32_t size = 25;
    const uint32_t two = measure_sheet_text(face, "aaa bbb", size);
    struct Case {
        const char* text;
        uint32_t width;
        std::vector<std::string> lines;
    } cases[] = {
        {"aaa bbb ccc", two, {"aaa bbb", "ccc"}},
        {"aaa bbb", two, {"aaa bbb"}},
        {"aaa bbb", two - 1, {"aaa", "bbb"}},
        {"  aaa \t\n bbb\xC2\xA0\xE2\x80\x83"
         "ccc  ",
         two,
         {"aaa bbb", "ccc"}},
        {"aaaaaaaaaaaaaaaa b", two, {"aaaaaaaaaaaaaaaa", "b"}},
        {"", two, {}},
        {"\xE3\x80\x80", two, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(wrap_sheet_text(face, c.text, size, c.width), c.lines);

    const std::vector<std::string> steps = {"1. aaa bbb ccc", "2. d"};
    const uint32_t width = measure_sheet_text(face, "1. aaa bbb", size);
    const int64_t indent = measure_sheet_text(face, "4. ", size);
    const auto lines = sheet_step_lines(face, steps, size, width, 40);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "1. aaa bbb");
    EXPECT_EQ(lines[0].x, 40);
    EXPECT_EQ(lines[1].text, "ccc");
    EXPECT_EQ(lines[1].x, 40 + indent);
    EXPECT_EQ(lines[2].text, "2. d");
    EXPECT_EQ(lines[2].x, 40);
}

TEST(CalibrationSheet, PlaceholdersAreFilledWidthThenHeightThenUnit) {
    struct Case {
        const char* text;
        const char* w;
        const char* h;
        const char* u;
        const char* want;
    } cases[] = {
        {"{H} × {W} {U}", "200", "300", "mm", "300 × 200 mm"},
        {"{W}{W}", "7.9", "11.8", "in", "7.97.9"},
        {"{W}", "{H}", "x", "u", "x"},  // a width text naming a later placeholder is filled
        {"{U}", "{W}", "{H}", "{W}", "{W}"},
        {"no {X} here {", "1", "2", "3", "no {X} here {"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fill_sheet_placeholders(c.text, c.w, c.h, c.u), c.want) << c.text;
}

TEST(CalibrationSheet, BlackFrameLiesInsideItsRectangleClipped) {
    // '#' black, '.' untouched.
    struct Case {
        int64_t x, y, w, h, t;
        std::vector<std::string> want;
    } cases[] = {
        {1, 1, 5, 4, 1, {"......", ".#####", ".#...#", ".#...#", ".#####"}},
        {0, 0, 6, 5, 2, {"######", "######", "##..##", "######", "######"}},
        {-2, 3, 5, 4, 1, {"......", "......", "......", "###...", "..#..."}},
        {1, 1, 3, 2, 5, {"......", ".###..", ".###..", "......", "......"}},
        {1, 1, 3, 2, 0, {"......", "......", "......", "......", "......"}},
    };
    for (const Case& c : cases) {
        RgbImage img = filled(6, 5, kWhite);
        draw_black_frame(img, c.x, c.y, c.w, c.h, c.t);
        std::vector<std::string> got;
        for (uint32_t y = 0; y < img.height; ++y) {
            std::string row;
            for (uint32_t x = 0; x < img.width; ++x) row += pixel(img, x, y) == kBlack ? '#' : '.';
            got.push_back(row);
        }
        EXPECT_EQ(got, c.want) << c.x << "," << c.y << " " << c.w << "x" << c.h << " t" << c.t;
    }
}

TEST(CalibrationSheet, HaloWhitensTwoPixelsAroundTheInkAndNoFurther) {
    const Typeface face;
    const Rgb grey{200, 200, 200};
    RgbImage bare = filled(120, 60, grey);
    RgbImage haloed = filled(120, 60, grey);
    draw_sheet_text(bare, face, 10, 10, "Tx", 40, kBlack, false);
    draw_sheet_text(haloed, face, 10, 10, "Tx", 40, kBlack, true);
    auto near = [&](uint32_t x, uint32_t y, int64_t r, auto&& test) {
        for (int64_t j = int64_t(y) - r; j <= int64_t(y) + r; ++j)
            for (int64_t i = int64_t(x) - r; i <= int64_t(x) + r; ++i)
                if (i >= 0 && j >= 0 && i < 120 && j < 60 &&
                    test(pixel(bare, uint32_t(i), uint32_t(j))))
                    return true;
        return false;
    };
    // Black at coverage above 0.05 (13 / 255 or more) darkens grey 200 to 189 or less;
    // 12 / 255 leaves 190.
    auto inked = [](Rgb c) { return c.r < 190; };
    auto touched = [&](Rgb c) { return !(c == grey); };
    uint64_t white = 0;
    for (uint32_t y = 0; y < 60; ++y) {
        for (uint32_t x = 0; x < 120; ++x) {
            const Rgb got = pixel(haloed, x, y);
            if (!(pixel(bare, x, y) == grey)) continue;  // blended by the text itself
            if (near(x, y, 2, inked)) {
                EXPECT_EQ(got, kWhite) << x << "," << y;
                ++white;
            } else if (!near(x, y, 2, touched)) {
                EXPECT_EQ(got, grey) << x << "," << y;
            }
        }
    }
    EXPECT_GT(white, 100u);
    // Without the halo, no text pixel is whiter than the ground.
    for (uint32_t y = 0; y < 60; ++y)
        for (uint32_t x = 0; x < 120; ++x) EXPECT_LE(pixel(bare, x, y).r, 200);
}

}  // namespace
}  // namespace tvq

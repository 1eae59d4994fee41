/*
 * Checks the edge label's font size, its joined text and the pixels it puts on a canvas. The
 * placement tests build their reference with expected_canvas, which renders the same text through
 * draw_text, turns it by plain index arithmetic and pastes it at a position worked out by hand;
 * the drawn canvas must then match it pixel for pixel. Glyph shapes come from draw_text on the
 * reference side too, so these tests are about place, turn and clipping. The drawing tests pass
 * the date in, which keeps them independent of the clock.
 */
#include "processing/edge_label.h"

#include <gtest/gtest.h>

#include <regex>

#include "processing/text.h"
#include "support/image_fixtures.h"
#include "utils/ids.h"

namespace tvq {
namespace {

using testing::filled;
using testing::pixel;

constexpr Rgb kWhite{255, 255, 255};

// Fields not set here keep their defaults; the tests below rely on custom_text being empty until
// they fill it.
EdgeLabelConfig label(std::vector<EdgeLabelField> fields, EdgeLabelPosition position,
                      EdgeLabelAlignment alignment) {
    EdgeLabelConfig c;
    c.enabled = true;
    c.fields = std::move(fields);
    c.position = position;
    c.alignment = alignment;
    return c;
}

// Eleven points are 11/72 inch: 45.83 pixels at 300 dpi round to 46, and 4.58 at 30 dpi round to
// 5. The back margin caps the size, and the floor of 2 is applied last, so a margin of 0 still
// gives 2.
TEST(EdgeLabel, FontSizeIsElevenPointsWithinTheBackMargin) {
    EXPECT_EQ(edge_label_font_size(295, 300), 46u);
    EXPECT_EQ(edge_label_font_size(29, 30), 5u);
    EXPECT_EQ(edge_label_font_size(2, 300), 2u);
    EXPECT_EQ(edge_label_font_size(0, 300), 2u);
    EXPECT_EQ(edge_label_font_size(1000, 6), 2u);  // 11 pt at 6 dpi is under 2 pixels
}

TEST(EdgeLabel, TextCollectsTheFieldsInOrder) {
    using F = EdgeLabelField;
    EdgeLabelConfig c = label({}, EdgeLabelPosition::Bottom, EdgeLabelAlignment::Left);
    c.photographer_name = "Ana";
    // Replaces only c.fields in the captured config, so the photographer name set above holds for
    // each call.
    auto text = [&](std::vector<F> fields) {
        c.fields = std::move(fields);
        return edge_label_text(c, "a.jpg", "600 x 400 mm", "300 DPI", "2026-03-07");
    };
    EXPECT_EQ(text({F::FileName, F::Format, F::Date}), "a.jpg  |  600 x 400 mm  |  2026-03-07");
    // The list alone decides order and repetition: a field named twice is printed twice.
    EXPECT_EQ(text({F::DpiInfo, F::Photographer, F::FileName, F::FileName}),
              "300 DPI  |  Ana  |  a.jpg  |  a.jpg");
    EXPECT_EQ(text({F::CustomText}), "");  // empty custom text is left out
    EXPECT_EQ(text({F::PanelDiagram}), "");
    // Skipped fields leave no separator behind, so the date stands without a leading bar.
    EXPECT_EQ(text({F::CustomText, F::PanelDiagram, F::Date}), "2026-03-07");
    c.fields = {F::FileName, F::DpiInfo};
    EXPECT_EQ(edge_label_text(c, "", "s", "", "d"), "  |  ");  // empty texts are still taken
}

TEST(EdgeLabel, LocalDateIsYearMonthDay) {
    // The value changes from day to day, so only its form is checked. regex_match has to cover the
    // whole string, so a time of day after the date would fail.
    EXPECT_TRUE(std::regex_match(local_date_text(), std::regex(R"(\d{4}-\d{2}-\d{2})")));
}

// What the label should look like: the text on white, turned, non-white pixels pasted.
RgbImage expected_canvas(uint32_t w, uint32_t h, const std::string& text, uint32_t font,
                         EdgeLabelPosition position, int64_t x, int64_t y) {
    const uint32_t tw = text_width(text, font);
    // Two white pixels surround the text on each side, hence the + 4 here and in the tw and th of
    // the tests.
    RgbImage lab = filled(tw + 4, font + 4, kWhite);
    draw_text(lab, 2, 2, text, font, Rgb{0, 0, 0});
    RgbImage out = filled(w, h, kWhite);
    for (uint32_t j = 0; j < lab.height; ++j) {
        for (uint32_t i = 0; i < lab.width; ++i) {
            const Rgb p = pixel(lab, i, j);
            // Near-white pixels count as background: a glyph edge of 252, 252, 252 is not copied
            // and the canvas keeps its 255.
            if (p.r >= 250 && p.g >= 250 && p.b >= 250) continue;
            // Signed and wide, because a label longer than the canvas may start or end outside it;
            // the bounds check below must come before the cast to uint32_t.
            int64_t cx = 0, cy = 0;
            switch (position) {
                case EdgeLabelPosition::Top:
                case EdgeLabelPosition::Bottom:  // 180 degrees
                    cx = x + (lab.width - 1 - i);
                    cy = y + (lab.height - 1 - j);
                    break;
                case EdgeLabelPosition::Left:  // counter-clockwise: the text runs upwards
                    cx = x + j;
                    cy = y + (lab.width - 1 - i);
                    break;
                case EdgeLabelPosition::Right:  // clockwise: the text runs downwards
                    cx = x + (lab.height - 1 - j);
                    cy = y + i;
                    break;
            }
            if (cx < 0 || cy < 0 || cx >= w || cy >= h) continue;
            testing::set_pixel(out, uint32_t(cx), uint32_t(cy), p);
        }
    }
    return out;
}

TEST(EdgeLabel, EachBandTurnsAndPlacesTheLabelToReadFromTheBack) {
    // 72 dpi, back margin 20, frame 30, overlap 5: F = 11, m1 = 3, m3 = 9, m5 = 14, so the
    // edge distance is 12, the folds lie 50 in and the end inset is 34.
    const uint32_t W = 600, H = 400, F = 11;
    using P = EdgeLabelPosition;
    using A = EdgeLabelAlignment;
    // Has to equal what the FileName and Format fields give in the calls below, because its width
    // enters the centred and right-aligned positions.
    const std::string text = "photo.jpg  |  600 x 400 mm";
    const int64_t tw = text_width(text, F) + 4, th = F + 4;  // label before turning
    // Left-aligned labels start at 50 + 14 + 34 = 98: fold, m5, end inset. Centred ones share the
    // room left after 50 + 14 = 64 at both ends, 600 - 128 = 472 across and 400 - 128 = 272 down.
    // Left means the low x or y end of the band and Right the high end, however the text is
    // turned.
    const struct {
        P position;
        A alignment;
        int64_t x, y;
    } cases[] = {
        {P::Top, A::Left, 98, 12},
        {P::Top, A::Right, W - 98 - tw, 12},
        {P::Bottom, A::Center, 64 + (472 - tw) / 2, H - 12 - th},
        {P::Bottom, A::Left, 98, H - 12 - th},
        {P::Left, A::Center, 12, 64 + (272 - tw) / 2},
        {P::Left, A::Left, 12, 98},
        {P::Right, A::Right, W - 12 - th, H - 98 - tw},
        {P::Right, A::Left, W - 12 - th, 98},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.position) << "/" << int(c.alignment));
        RgbImage canvas = filled(W, H, kWhite);
        draw_edge_label_dated(
            canvas, 20, 30, 5, 72,
            label({EdgeLabelField::FileName, EdgeLabelField::Format}, c.position, c.alignment),
            "photo.jpg", "600 x 400 mm", "72 DPI", "2026-03-07");
        const RgbImage expected = expected_canvas(W, H, text, F, c.position, c.x, c.y);
        // Guards the comparison after it: if the reference were blank, a canvas on which nothing
        // was drawn would match it.
        EXPECT_GT(testing::count_changed(expected, filled(W, H, kWhite)), 50u);
        EXPECT_EQ(testing::count_changed(canvas, expected), 0u);
    }
}

TEST(EdgeLabel, TopLabelSitsFortySevenPixelsBelowTheEdgeAt300Dpi) {
    // m1 = 12, m3 = 35: the label's top edge is 47 pixels in; font 46.
    RgbImage canvas = filled(4000, 800, kWhite);
    draw_edge_label_dated(
        canvas, 295, 295, 35, 300,
        label({EdgeLabelField::FileName}, EdgeLabelPosition::Top, EdgeLabelAlignment::Left),
        "Hello", "", "", "");
    // The x is the fold at 295 + 295 = 590, plus m5 = 59, plus the end inset 365 = 295 + 35 + 35
    // (back margin, overlap, m3).
    const RgbImage expected =
        expected_canvas(4000, 800, "Hello", 46, EdgeLabelPosition::Top, 590 + 59 + 365, 47);
    EXPECT_EQ(testing::count_changed(canvas, expected), 0u);
}

TEST(EdgeLabel, LabelLongerThanTheBandIsCutAtTheCanvasEdge) {
    using P = EdgeLabelPosition;
    using A = EdgeLabelAlignment;
    const uint32_t W = 300, H = 260, F = 11;
    EdgeLabelConfig c = label({EdgeLabelField::CustomText}, P::Top, A::Center);
    // The distinct ending shows which end survives the cut. On the top, bottom and left bands the
    // turned text has its last character at the low coordinate, so \" end\" stays visible; on the
    // right band the text runs downwards and its beginning stays.
    c.custom_text = std::string(200, 'W') + " end";
    const int64_t tw = text_width(c.custom_text, F) + 4, th = F + 4;
    const struct {
        P position;
        A alignment;
        int64_t x, y;
    } cases[] = {
        {P::Top, A::Center, 64, 12},  // centred: x = fb + m5
        {P::Top, A::Right, 0, 12},    // right-aligned: clamped at 0
        {P::Bottom, A::Left, 98, H - 12 - th},
        {P::Left, A::Center, 12, 64},
        {P::Left, A::Right, 12, 0},
        {P::Right, A::Center, W - 12 - th, 64},
        {P::Right, A::Left, W - 12 - th, 98},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(::testing::Message() << int(k.position) << "/" << int(k.alignment));
        c.position = k.position;
        c.alignment = k.alignment;
        RgbImage canvas = filled(W, H, kWhite);
        draw_edge_label_dated(canvas, 20, 30, 5, 72, c, "", "", "", "");
        const RgbImage expected = expected_canvas(W, H, c.custom_text, F, k.position, k.x, k.y);
        EXPECT_EQ(testing::count_changed(canvas, expected), 0u);
        EXPECT_GT(testing::count_changed(canvas, filled(W, H, kWhite)), 50u);
    }
    // Confirms the premise of the cases: the label exceeds the width of 300, and so the height of
    // 260 too.
    EXPECT_GT(tw, int64_t(W));
}

TEST(EdgeLabel, NothingIsDrawnWhenDisabledEmptyOrAllBackground) {
    using F = EdgeLabelField;
    const RgbImage blank = filled(400, 300, kWhite);
    // Takes the config by value and starts from a fresh copy of blank, so no call sees pixels from
    // an earlier one.
    auto draw = [&](EdgeLabelConfig c, std::string_view file_name) {
        RgbImage canvas = blank;
        draw_edge_label_dated(canvas, 20, 30, 5, 72, c, file_name, "s", "d", "2026-01-01");
        return testing::count_changed(canvas, blank);
    };
    EdgeLabelConfig c = label({F::FileName}, EdgeLabelPosition::Top, EdgeLabelAlignment::Left);
    // The positive case comes first: it shows that this setup does draw, so the zeros below come
    // from the one thing changed each time.
    EXPECT_GT(draw(c, "x.jpg"), 0u);
    EXPECT_EQ(draw(c, ""), 0u);  // an empty file name alone: all background
    c.enabled = false;
    EXPECT_EQ(draw(c, "x.jpg"), 0u);
    c.enabled = true;
    c.fields.clear();
    EXPECT_EQ(draw(c, "x.jpg"), 0u);
    // Unlike the cleared list above, this list has an entry, but the text it yields is empty.
    c.fields = {F::CustomText};
    EXPECT_EQ(draw(c, "x.jpg"), 0u);
    // Tiny and empty canvases: nothing is written outside.
    RgbImage tiny = filled(3, 2, kWhite);
    c.fields = {F::FileName};
    draw_edge_label_dated(tiny, 0, 0, 0, 300, c, "long name", "", "", "");
    RgbImage empty;
    draw_edge_label_dated(empty, 50, 50, 50, 300, c, "long name", "", "", "");
    // 3 x 2 pixels of 3 samples each: drawing must not resize the buffer.
    EXPECT_EQ(tiny.samples.size(), 18u);
}

}  // namespace
}  // namespace tvq

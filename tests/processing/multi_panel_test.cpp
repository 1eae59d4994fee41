/*
 * Checks how panels measured in millimetres are laid out and scaled into source rectangles in
 * image pixels, and how those rectangles are then validated against the image. The arrangement
 * tests compare rectangles and group box with values worked out by hand. The validation tests
 * first feed in handmade rectangles to pin down tolerance, rounding and message order, then chain
 * both steps, since arrange_panels can return rectangles that only validate_panel_rects rejects.
 */
#include "processing/multi_panel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tvq {
namespace {

using Kind = PanelLayout::Kind;

// Sizes are width and height in millimetres, and each panel's index is its place in the list. The
// column count matters to the Grid cases only, so the rows and columns leave it at 0.
MultiPanelConfig layout_of(std::vector<std::pair<double, double>> sizes, Kind kind, double gap = 0,
                           uint32_t columns = 0) {
    MultiPanelConfig c;
    for (size_t i = 0; i < sizes.size(); ++i)
        c.panels.push_back({uint32_t(i), sizes[i].first, sizes[i].second});
    c.layout = {kind, columns};
    c.gap_mm = gap;
    return c;
}

struct Box {
    double x, y, w, h;
};

// One row of the table below: depth, overlap and the config are in millimetres, rects and group in
// image pixels. overlap stands last because of its default, which lets most rows leave it out.
struct ArrangeCase {
    const char* name;
    MultiPanelConfig config;
    uint32_t image_w, image_h;
    bool image_wrap;
    double depth;
    std::vector<Box> rects;
    Box group;
    double overlap = 0;
};

TEST(ArrangePanels, PlacesEveryLayoutAsWorkedOut) {
    // The layout box is 300 + 50 + 300 = 650 by 200 mm. On 1300 x 1000 pixels the scale is the
    // smaller of 1300 / 650 = 2 and 1000 / 200 = 5, so the group is 1300 x 400 and is centred at y
    // = (1000 - 400) / 2 = 300. The second panel starts at (300 + 50) * 2 = 700.
    const auto two = layout_of({{300, 200}, {300, 200}}, Kind::Horizontal, 50);
    const double s = 1300.0 / 600;  // a negative gap counts as none: 600 x 200 mm
    // With the image wrap, a depth of 25 makes each face 350 x 250 mm and the box 700 mm wide, so
    // 1400 pixels give scale 2. Without it depth has no effect and overlap grows the face instead:
    // 3 mm per side makes 306 x 206. The two never add up, so the overlap row under the wrap
    // equals the plain wrap row. Negative depth counts as 0. A grid without columns, an empty list
    // and a box of no width all give no rectangles and a zero group.
    const ArrangeCase cases[] = {
        {"row with gap",
         two,
         1300,
         1000,
         false,
         0,
         {{0, 300, 600, 400}, {700, 300, 600, 400}},
         {0, 300, 1300, 400}},
        // The grown rectangles touch: the gap is twice the depth.
        {"image wrap grows each face",
         two,
         1400,
         1000,
         true,
         25,
         {{0, 250, 700, 500}, {700, 250, 700, 500}},
         {0, 250, 1400, 500}},
        // Without the image wrap the print takes the overlap beyond each face: s = 1312 / 656.
        {"overlap grows each face",
         two,
         1312,
         1000,
         false,
         25,
         {{0, 294, 612, 412}, {700, 294, 612, 412}},
         {0, 294, 1312, 412},
         3},
        {"overlap under the image wrap",
         two,
         1400,
         1000,
         true,
         25,
         {{0, 250, 700, 500}, {700, 250, 700, 500}},
         {0, 250, 1400, 500},
         3},
        {"depth without image wrap",
         two,
         1300,
         1000,
         false,
         25,
         {{0, 300, 600, 400}, {700, 300, 600, 400}},
         {0, 300, 1300, 400}},
        {"negative depth",
         two,
         1300,
         1000,
         true,
         -10,
         {{0, 300, 600, 400}, {700, 300, 600, 400}},
         {0, 300, 1300, 400}},
        {"negative gap",
         layout_of({{300, 200}, {300, 200}}, Kind::Horizontal, -50),
         1300,
         1000,
         false,
         0,
         {{0, 500 - 100 * s, 300 * s, 200 * s}, {300 * s, 500 - 100 * s, 300 * s, 200 * s}},
         {0, 500 - 100 * s, 1300, 200 * s}},
        {"row centred on its tallest",
         layout_of({{100, 100}, {100, 200}}, Kind::Horizontal),
         200,
         200,
         false,
         0,
         {{0, 50, 100, 100}, {100, 0, 100, 200}},
         {0, 0, 200, 200}},
        {"column centred on its widest",
         layout_of({{100, 100}, {200, 100}}, Kind::Vertical),
         200,
         200,
         false,
         0,
         {{50, 0, 100, 100}, {0, 100, 200, 100}},
         {0, 0, 200, 200}},
        // colW 200, 100; three rows; the fifth panel alone in row 2, centred in column 0.
        {"grid of five in two columns",
         layout_of({{200, 100}, {100, 100}, {100, 100}, {100, 100}, {100, 100}}, Kind::Grid, 10, 2),
         310,
         320,
         false,
         0,
         {{0, 0, 200, 100},
          {210, 0, 100, 100},
          {50, 110, 100, 100},
          {210, 110, 100, 100},
          {50, 220, 100, 100}},
         {0, 0, 310, 320}},
        {"grid wider than its panels is one row",
         layout_of({{100, 100}, {100, 100}, {100, 100}}, Kind::Grid, 0, 4),
         300,
         200,
         false,
         0,
         {{0, 50, 100, 100}, {100, 50, 100, 100}, {200, 50, 100, 100}},
         {0, 50, 300, 100}},
        {"grid of no columns",
         layout_of({{100, 100}, {100, 100}}, Kind::Grid, 0, 0),
         300,
         200,
         false,
         0,
         {},
         {0, 0, 0, 0}},
        {"no panels", layout_of({}, Kind::Horizontal), 300, 200, false, 0, {}, {0, 0, 0, 0}},
        {"panels without width",
         layout_of({{0, 100}, {0, 100}}, Kind::Horizontal),
         300,
         200,
         false,
         0,
         {},
         {0, 0, 0, 0}},
    };
    for (const ArrangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const PanelArrangement a =
            arrange_panels(c.config, c.image_w, c.image_h, c.image_wrap, c.depth, c.overlap);
        // Has to stop the test on a mismatch, because the loop below indexes a.rects by the
        // expected count.
        ASSERT_EQ(a.rects.size(), c.rects.size());
        for (size_t i = 0; i < c.rects.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(a.rects[i].index, c.config.panels[i].index);
            // Scales such as 1300 / 600 have no exact binary form, so positions and sizes are
            // compared within a tiny tolerance.
            EXPECT_NEAR(a.rects[i].x, c.rects[i].x, 1e-9);
            EXPECT_NEAR(a.rects[i].y, c.rects[i].y, 1e-9);
            EXPECT_NEAR(a.rects[i].width, c.rects[i].w, 1e-9);
            EXPECT_NEAR(a.rects[i].height, c.rects[i].h, 1e-9);
        }
        EXPECT_NEAR(a.group_x, c.group.x, 1e-9);
        EXPECT_NEAR(a.group_y, c.group.y, 1e-9);
        EXPECT_NEAR(a.group_width, c.group.w, 1e-9);
        EXPECT_NEAR(a.group_height, c.group.h, 1e-9);
    }
}

// Indices are labels, not positions: duplicates and a 0 at the end are passed through, while the x
// order follows the list.
TEST(ArrangePanels, CopiesIndicesAsGivenInPanelOrder) {
    MultiPanelConfig c = layout_of({{100, 100}, {100, 100}, {100, 100}}, Kind::Horizontal);
    c.panels[0].index = 7;
    c.panels[1].index = 7;
    c.panels[2].index = 0;
    const PanelArrangement a = arrange_panels(c, 300, 100, false, 0);
    ASSERT_EQ(a.rects.size(), 3u);
    EXPECT_EQ(a.rects[0].index, 7u);
    EXPECT_EQ(a.rects[1].index, 7u);
    EXPECT_EQ(a.rects[2].index, 0u);
    EXPECT_LT(a.rects[0].x, a.rects[1].x);
    EXPECT_LT(a.rects[1].x, a.rects[2].x);
}

// Fills in the rectangles alone; the group box stays at its defaults.
PanelArrangement rects_of(std::vector<PanelSourceRect> rects) {
    PanelArrangement a;
    a.rects = std::move(rects);
    return a;
}

TEST(ValidatePanelRects, FirstFailingRectangleGivesItsMessage) {
    struct Case {
        const char* name;
        std::vector<PanelSourceRect> rects;
        uint32_t w, h;
        const char* message;  // nullptr: passes
    };
    // Each rectangle is index, x, y, width, height. An edge may reach half a pixel outside: 90.5 +
    // 10 = 100.5 passes in an image of 100, 90.75 + 10 = 100.75 fails. Messages round the position
    // to whole pixels, halves to even (2.5 gives 2, 0.5 gives 0), but print the size unrounded, as
    // in 1500.25x900. A side under one pixel counts as zero, and for one rectangle the bounds are
    // tested before the size.
    const Case cases[] = {
        {"inside", {{0, 0, 0, 100, 100}}, 100, 100, nullptr},
        {"x just inside the tolerance", {{0, -0.4, 0, 10, 10}}, 100, 100, nullptr},
        {"x just outside the tolerance",
         {{0, -0.6, 0, 10, 10}},
         100,
         100,
         "Panel 0 out of image bounds: (-1,0) 10x10 in 100x100"},
        {"right edge at the tolerance", {{0, 90.5, 0, 10, 10}}, 100, 100, nullptr},
        {"bottom edge past the tolerance",
         {{4, 0, 90.75, 10, 10}},
         100,
         100,
         "Panel 4 out of image bounds: (0,91) 10x10 in 100x100"},
        {"the worked message",
         {{2, -3.7, 120, 1500.25, 900}},
         4000,
         3000,
         "Panel 2 out of image bounds: (-4,120) 1500.25x900 in 4000x3000"},
        {"halves round to even",
         {{1, 2.5, 0.5, 4000, 1}},
         4000,
         3000,
         "Panel 1 out of image bounds: (2,0) 4000x1 in 4000x3000"},
        {"narrower than a pixel", {{3, 0, 0, 0.99, 10}}, 100, 100, "Panel 3 has zero dimensions"},
        {"no height", {{3, 0, 0, 10, 0}}, 100, 100, "Panel 3 has zero dimensions"},
        {"bounds before size",
         {{5, -1, 0, 0, 0}},
         100,
         100,
         "Panel 5 out of image bounds: (-1,0) 0x0 in 100x100"},
        {"first in list order wins",
         {{0, 0, 0, 10, 10}, {1, 0, 0, 0, 10}, {2, -9, 0, 10, 10}},
         100,
         100,
         "Panel 1 has zero dimensions"},
        {"no rectangles", {}, 100, 100, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto message = validate_panel_rects(rects_of(c.rects), c.w, c.h);
        if (c.message == nullptr) {
            // The streamed *message is evaluated only when the expectation fails, which is just
            // when a message exists, so an empty optional is not dereferenced.
            EXPECT_FALSE(message) << *message;
        } else {
            ASSERT_TRUE(message);
            EXPECT_EQ(*message, c.message);
        }
    }
}

TEST(ValidatePanelRects, CatchesWhatTheArrangementCannotPlace) {
    // No image width: every rectangle is empty, the first panel is named.
    const auto row = layout_of({{300, 200}, {300, 200}}, Kind::Horizontal);
    // An image width of 0 makes the scale 0. The rectangles still exist, unlike those of a layout
    // without width, and lie inside the image, so the size check is the one that reports.
    auto message = validate_panel_rects(arrange_panels(row, 0, 1000, false, 0), 0, 1000);
    ASSERT_TRUE(message);
    EXPECT_EQ(*message, "Panel 0 has zero dimensions");

    // A panel of no width among others.
    const auto gap = layout_of({{300, 200}, {0, 200}, {300, 200}}, Kind::Horizontal);
    // The other two panels give the box a width of 600 mm, so the arrangement succeeds and the
    // empty panel gets a rectangle of width 0 at x = 650, within bounds.
    message = validate_panel_rects(arrange_panels(gap, 1300, 1000, false, 0), 1300, 1000);
    ASSERT_TRUE(message);
    EXPECT_EQ(*message, "Panel 1 has zero dimensions");

    // A negative panel size shrinks the layout box, so its neighbour reaches out of the image.
    const auto negative = layout_of({{300, 200}, {-100, 200}}, Kind::Horizontal);
    // The box is 300 - 100 = 200 mm wide, so height sets the scale: 1000 / 200 = 5 against 1300 /
    // 200 = 6.5. The group of 1000 pixels is centred at x = 150, but panel 0 is 300 * 5 = 1500
    // wide and ends at 1650, past 1300.
    message = validate_panel_rects(arrange_panels(negative, 1300, 1000, false, 0), 1300, 1000);
    ASSERT_TRUE(message);
    EXPECT_EQ(*message, "Panel 0 out of image bounds: (150,0) 1500x1000 in 1300x1000");
}

}  // namespace
}  // namespace tvq

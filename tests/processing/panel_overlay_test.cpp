#include "processing/panel_overlay.h"

#include <gtest/gtest.h>

#include "support/image_fixtures.h"

namespace tvq {
namespace {

using testing::filled;
using testing::pixel;

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kSand{196, 154, 92};
constexpr Rgb kGrey{230, 230, 230};
constexpr Rgb kOutline{180, 180, 180};

MultiPanelConfig panels(size_t n, double w, double h, PanelLayout::Kind kind, double gap = 0,
                        uint32_t columns = 0) {
    MultiPanelConfig c;
    for (size_t i = 0; i < n; ++i) c.panels.push_back({uint32_t(i), w, h});
    c.layout.kind = kind;
    c.layout.columns = columns;
    c.gap_mm = gap;
    return c;
}

struct Ink {
    int64_t x0 = INT64_MAX, y0 = INT64_MAX, x1 = -1, y1 = -1;
    uint64_t count = 0, sand = 0;
};

Ink ink(const RgbImage& img) {
    Ink k;
    for (uint32_t y = 0; y < img.height; ++y) {
        for (uint32_t x = 0; x < img.width; ++x) {
            const Rgb p = pixel(img, x, y);
            if (p == kWhite) continue;
            k.x0 = std::min<int64_t>(k.x0, x);
            k.x1 = std::max<int64_t>(k.x1, x);
            k.y0 = std::min<int64_t>(k.y0, y);
            k.y1 = std::max<int64_t>(k.y1, y);
            ++k.count;
            k.sand += p == kSand;
        }
    }
    return k;
}

TEST(PanelOverlay, WorkedExampleOfThreePanelsInARow) {
    // Band 100 on 4000 x 3000: diagram 250 x 92, drawing area 242 x 84, k = 242 / 1200; boxes
    // 81 x 81 at diagram x = 4, 85, 165, y = 4; pasted turned with its left column at 3646 and
    // its top row at 2904, so diagram (i, j) lands on (3895 - i, 2995 - j).
    RgbImage canvas = filled(4000, 3000, kWhite);
    draw_panel_overlay(canvas, panels(3, 400, 400, PanelLayout::Kind::Horizontal), 0, 100, 0, true);
    const Ink k = ink(canvas);
    EXPECT_EQ(k.x0, 3895 - 245);
    EXPECT_EQ(k.x1, 3895 - 4);
    EXPECT_EQ(k.y0, 2995 - 84);
    EXPECT_EQ(k.y1, 2995 - 4);
    EXPECT_EQ(k.count, 242u * 81u);
    // Panel 0, diagram columns 4..84, is the rightmost on the sheet and sand inside.
    EXPECT_EQ(k.sand, 79u * 79u);
    EXPECT_EQ(pixel(canvas, 3895 - 44, 2995 - 44), kSand);
    EXPECT_EQ(pixel(canvas, 3895 - 4, 2995 - 44), kOutline);
    EXPECT_EQ(pixel(canvas, 3895 - 84, 2995 - 44), kOutline);
    EXPECT_EQ(pixel(canvas, 3895 - 125, 2995 - 44), kGrey);  // panel 1
    EXPECT_EQ(pixel(canvas, 3895 - 85, 2995 - 44), kOutline);
}

TEST(PanelOverlay, LeftPlacementStartsBandPlusOffsetPlusFourIn) {
    RgbImage canvas = filled(4000, 3000, kWhite);
    draw_panel_overlay(canvas, panels(3, 400, 400, PanelLayout::Kind::Horizontal), 1, 100, 41,
                       false);
    // x0 = 100 + 41 + 4 = 145: diagram (i, j) lands on (145 + 249 - i, 2995 - j).
    const Ink k = ink(canvas);
    EXPECT_EQ(k.x0, 145 + 249 - 245);
    EXPECT_EQ(k.x1, 145 + 249 - 4);
    EXPECT_EQ(pixel(canvas, 145 + 249 - 125, 2995 - 44), kSand);
}

TEST(PanelOverlay, NothingIsDrawnForOnePanelANarrowBandOrAnEmptyLayout) {
    const RgbImage blank = filled(4000, 300, kWhite);
    auto changed = [&](const MultiPanelConfig& c, uint32_t band, uint32_t width = 4000) {
        RgbImage canvas = filled(width, 300, kWhite);
        draw_panel_overlay(canvas, c, 0, band, 0, true);
        return ink(canvas).count;
    };
    using K = PanelLayout::Kind;
    EXPECT_EQ(changed(panels(1, 400, 400, K::Horizontal), 100), 0u);
    EXPECT_EQ(changed(panels(3, 400, 400, K::Horizontal), 29), 0u);
    EXPECT_GT(changed(panels(3, 400, 400, K::Horizontal), 30), 0u);
    EXPECT_EQ(changed(panels(3, 0, 400, K::Horizontal), 100), 0u);
    EXPECT_EQ(changed(panels(3, 400, -1, K::Vertical), 100), 0u);
    EXPECT_EQ(changed(MultiPanelConfig{}, 100), 0u);
    // Width under 187: 0.15 x width is under 28 and the drawing area under 20.
    EXPECT_EQ(changed(panels(3, 400, 400, K::Horizontal), 100, 186), 0u);
    EXPECT_GT(changed(panels(3, 400, 400, K::Horizontal), 100, 187), 0u);
}

TEST(PanelOverlay, IndexBeyondThePanelsHighlightsNone) {
    RgbImage canvas = filled(4000, 3000, kWhite);
    draw_panel_overlay(canvas, panels(3, 400, 400, PanelLayout::Kind::Horizontal), 3, 100, 0, true);
    const Ink k = ink(canvas);
    EXPECT_GT(k.count, 0u);
    EXPECT_EQ(k.sand, 0u);
}

TEST(PanelOverlay, GridWithSurplusColumnsKeepsTheirGaps) {
    // Columns 4, three panels, gap 100: W = 1200 + 3 x 100, k = 242 / 1500; boxes 65 wide at
    // x = 4, 85, 165: ink ends at diagram column 229, short of the area's 245.
    RgbImage canvas = filled(4000, 3000, kWhite);
    draw_panel_overlay(canvas, panels(3, 400, 400, PanelLayout::Kind::Grid, 100, 4), 0, 100, 0,
                       true);
    const Ink k = ink(canvas);
    EXPECT_EQ(k.x0, 3895 - 229);
    EXPECT_EQ(k.x1, 3895 - 4);
}

TEST(PanelOverlay, GridCellsCentreTheirPanels) {
    // Two columns, panels 400 x 400 and 200 x 200 in row 0 and one 400 x 400 below.
    MultiPanelConfig c = panels(3, 400, 400, PanelLayout::Kind::Grid, 0, 2);
    c.panels[1].width_mm = 200;
    c.panels[1].height_mm = 200;
    RgbImage canvas = filled(4000, 3000, kWhite);
    draw_panel_overlay(canvas, c, 1, 100, 0, true);
    // W = 800, H = 800: k = min(242 / 800, 84 / 800) = 0.105. Panel 1, alone in column 1
    // (as wide as the column) but shorter than row 0: 21 x 21 at x = 4 + round(42) + 0 = 46,
    // y = 4 + 0 + round(10.5) = 15.
    const Ink k = ink(canvas);
    EXPECT_EQ(k.sand, 19u * 19u);
    EXPECT_EQ(pixel(canvas, 3895 - 46, 2995 - 15), kOutline);
    EXPECT_EQ(pixel(canvas, 3895 - 47, 2995 - 16), kSand);
    EXPECT_EQ(pixel(canvas, 3895 - 66, 2995 - 35), kOutline);
    EXPECT_EQ(pixel(canvas, 3895 - 67, 2995 - 36), kWhite);
    EXPECT_EQ(pixel(canvas, 3895 - 50, 2995 - 10), kWhite);  // above panel 1, inside its cell
}

TEST(PanelOverlay, ExtremeValuesStayBoundedAndInside) {
    using K = PanelLayout::Kind;
    // 4294967295 columns: the surplus columns only add gaps; boxes shrink to 2 x 2.
    RgbImage canvas = filled(4000, 300, kWhite);
    draw_panel_overlay(canvas, panels(3, 400, 400, K::Grid, 10, 4294967295u), 0, 100, 0, true);
    EXPECT_GT(ink(canvas).count, 0u);
    EXPECT_LE(ink(canvas).count, 3u * 4u);
    // A band far taller than the canvas: only the rows that reach the canvas are drawn.
    RgbImage short_canvas = filled(4000, 300, kWhite);
    draw_panel_overlay(short_canvas, panels(3, 400, 400, K::Horizontal), 0, 4294967295u,
                       4294967295u, true);
    EXPECT_EQ(short_canvas.samples.size(), 4000u * 300u * 3u);
    // Canvas narrower than band + offset + 4 + width with the right placement: column 0.
    RgbImage narrow = filled(300, 300, kWhite);
    draw_panel_overlay(narrow, panels(3, 400, 400, K::Horizontal), 0, 100, 200, true);
    const Ink k = ink(narrow);
    EXPECT_GT(k.count, 0u);
    EXPECT_LE(k.x1, 44);  // diagram 45 wide from column 0
    // A negative gap may make the boxes overlap; nothing leaves the diagram.
    RgbImage overlap = filled(4000, 3000, kWhite);
    draw_panel_overlay(overlap, panels(3, 400, 400, K::Vertical, -300), 0, 100, 0, true);
    EXPECT_GE(ink(overlap).y0, 2904);
}

TEST(DiagramBox, OutlineAroundTheFillSmallSizesBecomeTwoAndClipping) {
    RgbImage d = filled(10, 8, kWhite);
    draw_diagram_box(d, 1, 1, 4, 3, kSand, 10, 8);
    EXPECT_EQ(pixel(d, 1, 1), kOutline);
    EXPECT_EQ(pixel(d, 4, 2), kOutline);
    EXPECT_EQ(pixel(d, 2, 2), kSand);
    EXPECT_EQ(pixel(d, 3, 2), kSand);
    EXPECT_EQ(pixel(d, 2, 3), kOutline);
    EXPECT_EQ(pixel(d, 5, 2), kWhite);
    RgbImage s = filled(10, 8, kWhite);
    draw_diagram_box(s, 6, 5, 0, 1, kSand, 10, 8);  // raised to 2 x 2, outline only
    EXPECT_EQ(ink(s).count, 4u);
    EXPECT_EQ(ink(s).x0, 6);
    EXPECT_EQ(ink(s).y1, 6);
    RgbImage clipped = filled(10, 8, kWhite);
    draw_diagram_box(clipped, 5, 5, 100, 100, kGrey, 7, 6);
    EXPECT_EQ(ink(clipped).x1, 6);
    EXPECT_EQ(ink(clipped).y1, 5);
}

}  // namespace
}  // namespace tvq

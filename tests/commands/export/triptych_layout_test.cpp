/*
 * Pins down how a wide canvas print becomes panels: a centred crop that fits the face, a split of
 * that crop into pixel columns, and the cutting of those columns out of an image. The layout tests
 * compare plain numbers. The cutting tests use an image whose samples spell out their own column
 * and row, so a column cut from the wrong place shows up as a wrong value. The last test joins the
 * stages: one layout is cut straight from the source and also from a ready crop, and the samples
 * must match.
 */
#include "commands/export/triptych_layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace tvq {
namespace {

// The frame depth, overlap and back margin are the same for each row, and the expected panel
// widths leave them out: a 1200 mm row with two 30 mm gaps gives (1200 - 60) / 3 = 380 mm.
CanvasConfig row(double width_mm, double height_mm) {
    CanvasConfig c;
    c.width_mm = width_mm;
    c.height_mm = height_mm;
    c.frame_depth_mm = 40;
    c.overlap_mm = 5;
    c.back_margin_mm = 25;
    c.output_dpi = 300;
    return c;
}

TriptychConfig split(uint32_t count, double gap_mm, std::vector<double> offsets = {}) {
    return {count, gap_mm, std::move(offsets), TriptychMode::Equal};
}

// Holds just the two pixel values that a split decides, so one comparison covers both and a
// failure points at the panel.
struct Placed {
    uint32_t x;
    uint32_t width;
    bool operator==(const Placed&) const = default;
};

// The side that is too long is cut to the other side times the ratio of the face, and the
// remainder is halved for the offset. For 6000 x 4000 on a square face: 4000 x 300 / 300 = 4000 px
// wide, starting at (6000 - 4000) / 2 = 1000.
TEST(TriptychCentredCrop, RoundsTheSideTimesOneLengthOverTheOther) {
    struct Case {
        uint32_t w, h;
        double wmm, hmm;
        CropRect crop;
    } cases[] = {
        {6000, 4000, 300, 300, {1000, 0, 4000, 4000}},
        {4000, 6000, 300, 300, {0, 1000, 4000, 4000}},
        {6000, 4000, 600, 400, {0, 0, 6000, 4000}},
        // 10 x 33.3 / 14.8 is exactly 22.5, which rounds up (a single canvas's crop is 22).
        {29, 10, 33.3, 14.8, {3, 0, 23, 10}},
        {10, 25, 14.8, 33.3, {0, 1, 10, 23}},
        {100, 100, 0, 100, {0, 0, 0, 0}},  // no face: nothing to cut
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h);
        EXPECT_EQ(triptych_centered_crop(c.w, c.h, c.wmm, c.hmm), c.crop);
    }
}

// The expected numbers follow from three steps: the face is the row less its gaps, divided by the
// panel count; face and gap are scaled by crop pixels per millimetre; each panel starts one panel
// width plus one gap after the last. In the first case 10 px per mm gives 3800 px panels that
// start 3800 + 300 = 4100 px apart.
TEST(TriptychPanelLayout, SplitsTheRowByFaceWidthAndGaps) {
    struct Case {
        const char* name;
        double row_mm;
        uint32_t count;
        double gap_mm;
        uint32_t crop_px;
        double face_mm;
        std::vector<Placed> placed;
    };
    // Starts advance by the rounded width, not by the exact one: with six panels of 166.67 px the
    // last starts at 5 x 167 = 835, leaving 1000 - 835 = 165 px. With the gap of -10 mm the face
    // still grows to (1000 + 10) / 2 = 505 mm, but the second panel starts at 505, so the panels
    // do not overlap.
    const Case cases[] = {
        {"three with 30 mm gaps ending at the right edge",
         1200,
         3,
         30,
         12000,
         380,
         {{0, 3800}, {4100, 3800}, {8200, 3800}}},
        {"one panel asked: two exported", 1000, 1, 0, 1000, 500, {{0, 500}, {500, 500}}},
        {"none asked: two exported", 1000, 0, 0, 1000, 500, {{0, 500}, {500, 500}}},
        {"nine asked: six exported",
         600,
         9,
         0,
         600,
         100,
         {{0, 100}, {100, 100}, {200, 100}, {300, 100}, {400, 100}, {500, 100}}},
        // 333.33 px per panel rounds down; the last strip of the crop stays unused.
        {"rounded panel widths", 1000, 3, 0, 1000, 1000.0 / 3, {{0, 333}, {333, 333}, {666, 333}}},
        // 166.67 rounds up: the last panel is cut short at the crop's edge.
        {"rounding past the right edge",
         1000,
         6,
         0,
         1000,
         1000.0 / 6,
         {{0, 167}, {167, 167}, {334, 167}, {501, 167}, {668, 167}, {835, 165}}},
        // Gaps wider than the row leave negative faces: every panel is 0 px wide.
        {"gaps wider than the row", 100, 3, 60, 1000, -20.0 / 3, {{0, 0}, {600, 0}, {1200, 0}}},
        {"negative gap counts as none in pixels", 1000, 2, -10, 1000, 505, {{0, 505}, {505, 495}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto panels =
            triptych_panel_layout(row(c.row_mm, 600), split(c.count, c.gap_mm), c.crop_px);
        // Has to stop the test on a mismatch, because the loop below indexes c.placed by the panel
        // number.
        ASSERT_EQ(panels.size(), c.placed.size());
        for (size_t i = 0; i < panels.size(); ++i) {
            EXPECT_EQ(panels[i].index, i);
            EXPECT_DOUBLE_EQ(panels[i].width_mm, c.face_mm);
            EXPECT_EQ(panels[i].height_mm, 600);
            EXPECT_EQ((Placed{panels[i].x_px, panels[i].width_px}), c.placed[i]) << "panel " << i;
        }
    }
}

// Two offsets are given for three panels, so the third has to fall back to 0.
TEST(TriptychPanelLayout, CarriesOffsetsWithZeroForMissingEntries) {
    auto panels = triptych_panel_layout(row(900, 300), split(3, 0, {4.5, -1}), 900);
    ASSERT_EQ(panels.size(), 3u);
    EXPECT_EQ(panels[0].offset_mm, 4.5);
    EXPECT_EQ(panels[1].offset_mm, -1);
    EXPECT_EQ(panels[2].offset_mm, 0);
    // The offsets change nothing in the split.
    EXPECT_EQ(panels[2].x_px, 600u);
    EXPECT_EQ(panels[2].width_px, 300u);
}

// The first sample holds the column, the second the row and the third their sum. Samples are 8
// bits wide, so columns and rows stay unique only below 256; the images made here are at most 20
// pixels wide. The image starts uninitialized, which is why the loops write each pixel.
RgbImage numbered(uint32_t w, uint32_t h) {
    RgbImage img = RgbImage::uninitialized(w, h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            uint8_t* p = img.at(x, y);
            p[0] = uint8_t(x);
            p[1] = uint8_t(y);
            p[2] = uint8_t(x + y);
        }
    return img;
}

TEST(CropTriptychPanels, CutsEachPanelClampedToTheImage) {
    const RgbImage cropped = numbered(10, 4);
    std::vector<TriptychPanel> panels(4);
    panels[0].x_px = 0, panels[0].width_px = 4;
    panels[1].x_px = 6, panels[1].width_px = 4;
    panels[2].x_px = 8, panels[2].width_px = 5;   // clamped to the 2 columns left
    panels[3].x_px = 12, panels[3].width_px = 0;  // past the edge: nothing left
    auto cut = crop_triptych_panels(cropped, panels);
    ASSERT_EQ(cut.size(), 4u);
    const uint32_t widths[] = {4, 4, 2, 0};
    for (size_t i = 0; i < cut.size(); ++i) {
        EXPECT_EQ(cut[i].width, widths[i]) << i;
        EXPECT_EQ(cut[i].height, 4u) << i;
    }
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x) {
            // Panel 1 starts at column 6 of the image, so its own column x must carry 6 + x.
            EXPECT_EQ(cut[1].at(x, y)[0], 6 + x);
            EXPECT_EQ(cut[1].at(x, y)[1], y);
        }
    // Panel 2 starts at column 8 and keeps two columns; the second of them is column 9.
    EXPECT_EQ(cut[2].at(1, 3)[0], 9);
}

// Here the panel starts inside the image, so an empty width is raised to one column. The panel at
// column 12 in the test above starts past the edge and stays at 0.
TEST(CropTriptychPanels, ZeroWidthPanelIsCutOnePixelWide) {
    std::vector<TriptychPanel> panels(1);
    panels[0].x_px = 3;
    auto cut = crop_triptych_panels(numbered(10, 2), panels);
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].width, 1u);
    EXPECT_EQ(cut[0].at(0, 1)[0], 3);
}

TEST(CutTriptychPanels, FromTheSourceEqualsCroppingFirst) {
    const RgbImage source = numbered(20, 9);
    const uint32_t cx = 3, cy = 2, cw = 14, ch = 5;
    RgbImage cropped = RgbImage::uninitialized(cw, ch);
    // The crop is copied by hand, which keeps the reference independent of the function under
    // test.
    for (uint32_t y = 0; y < ch; ++y)
        for (uint32_t x = 0; x < cw; ++x)
            for (int k = 0; k < 3; ++k) cropped.at(x, y)[k] = source.at(cx + x, cy + y)[k];
    // At 14 px for 140 mm the faces are (140 - 20) / 3 = 40 mm or 4 px and the gaps 1 px, so the
    // panels start at columns 0, 5 and 10 of the crop.
    CanvasConfig c = row(140, 50);
    auto panels = triptych_panel_layout(c, split(3, 10), cw);
    auto direct = cut_triptych_panels(source, cx, cy, cw, ch, panels);
    auto two_step = crop_triptych_panels(cropped, panels);
    ASSERT_EQ(direct.size(), two_step.size());
    for (size_t i = 0; i < direct.size(); ++i) {
        EXPECT_EQ(direct[i].width, two_step[i].width);
        EXPECT_EQ(direct[i].height, two_step[i].height);
        EXPECT_TRUE(direct[i].samples == two_step[i].samples) << i;
    }
}

}  // namespace
}  // namespace tvq

/*
 * Follows a composed sheet through its last steps: optional panel diagram, quarter turn for
 * crosswise prints, optional print-direction marker, a last callback that may stop the print, and
 * the file itself. The tests write TIFFs and read them back, so they judge the pixels that reach
 * the file. Order matters throughout, since a mark drawn before the turn ends up on another side
 * of the sheet than one drawn after it.
 */
#include "commands/export/print_tail.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "processing/panel_overlay.h"
#include "processing/quarter_turn.h"
#include "support/fake_context.h"
#include "support/image_fixtures.h"
#include "support/print_files.h"

namespace tvq {
namespace {

namespace fs = std::filesystem;

// A 300 x 200 white sheet with a 50 px back margin, written as an uncompressed TIFF.
PrintTail tiff_tail(const fs::path& path) {
    PrintTail tail;
    tail.file.export_config.format = ExportFormat::Tiff;
    tail.file.export_config.tiff_compression = false;
    tail.file.dpi = 100;
    tail.output_path = path.string();
    // These values only describe a sheet that the caller supplies; a test with another sheet or
    // resolution sets its own margin and dpi before printing.
    tail.back_px = 50;
    tail.frame_px = 10;
    return tail;
}

// PanelDiagram receives the address of this layout, so a test must keep the returned object alive
// until the print is finished.
MultiPanelConfig three_panels() {
    MultiPanelConfig c;
    for (uint32_t i = 0; i < 3; ++i) c.panels.push_back({i, 400, 400});
    c.layout.kind = PanelLayout::Kind::Horizontal;
    return c;
}

// The multi-panel prints' diagram goes into the bottom back margin before a crosswise sheet is
// turned, so that it lies along the turned sheet's side.
TEST(PrintTail, ThePanelDiagramIsDrawnBeforeTheQuarterTurn) {
    testing::TempDir dir;
    const RgbImage sheet = testing::filled(300, 200, Rgb{255, 255, 255});
    const MultiPanelConfig layout = three_panels();

    RgbImage expected = sheet;
    draw_panel_overlay(expected, layout, 1, 50, 0, true);
    // Guards the comparison below: were the diagram to draw nothing, drawing it before or after
    // the turn would give the same picture.
    ASSERT_NE(expected.samples, sheet.samples) << "the diagram draws nothing on this sheet";
    expected = quarter_turn_clockwise(expected);

    PrintTail tail = tiff_tail(dir.path() / "panel.tiff");
    tail.file.crosswise = true;
    tail.panel_diagram = PanelDiagram{&layout, 1};
    auto written = finish_print(sheet, tail);
    ASSERT_TRUE(written.ok()) << written.error();
    // The turn swaps the sides, so the 300 x 200 sheet is reported as 200 wide.
    EXPECT_EQ(written.value().width_px, 200u);
    const auto print = testing::read_tiff_print(dir.path() / "panel.tiff");
    ASSERT_TRUE(print);
    EXPECT_EQ(print->image.samples, expected.samples);
}

// A half-open box that starts inverted, so it is empty until the first pixel is added. After
// add(3, 7) it runs from 3 to 4 across and from 7 to 8 down.
struct Box {
    uint32_t left = UINT32_MAX, top = UINT32_MAX, right = 0, bottom = 0;  // right, bottom past
    bool empty() const { return left >= right || top >= bottom; }
    bool meets(const Box& o) const {
        // Strict comparisons let boxes touch without meeting: one ending at 10 and one starting at
        // 10 lie apart. A box with no pixels meets nothing, so callers must rule out empty boxes
        // first.
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
    void add(uint32_t x, uint32_t y) {
        left = std::min(left, x), top = std::min(top, y);
        right = std::max(right, x + 1), bottom = std::max(bottom, y + 1);
    }
};

// The box of the pixels where `image` differs from `ground`.
Box changed_box(const RgbImage& image, const RgbImage& ground) {
    // Both images must have the same size, because the ground is read at the image's own
    // coordinates.
    Box box;
    for (uint32_t y = 0; y < image.height; ++y) {
        for (uint32_t x = 0; x < image.width; ++x) {
            if (!(testing::pixel(image, x, y) == testing::pixel(ground, x, y))) box.add(x, y);
        }
    }
    return box;
}

// Turned crosswise, the bottom band's right end becomes the corner the print-direction marker
// takes after the turn: the diagram keeps clear of the marker and of its length factor.
TEST(PrintTail, OnACrosswisePanelTheDiagramAndThePrintDirectionMarkerLieApart) {
    const struct {
        const char* name;
        // The margins are the millimetres of the name in pixels: 25 / 25.4 * 100 = 98, 18 / 25.4 *
        // 100 = 71 and 40 / 25.4 * 150 = 236.
        uint32_t dpi, back_px;
        MarkerScaleFactors factors;
    } cases[] = {
        {"100 dpi, 25 mm margin, factors", 100, 98, MarkerScaleFactors{1.0125, 0.9875}},
        {"100 dpi, 18 mm margin, no calibration", 100, 71, MarkerScaleFactors{1, 1}},
        {"150 dpi, 40 mm margin, factors", 150, 236, MarkerScaleFactors{1.25, 1}},
    };
    const MultiPanelConfig layout = three_panels();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempDir dir;
        const RgbImage sheet = testing::filled(2400, 1600, Rgb{255, 255, 255});
        // Each call overwrites the same file, which works because the image is read back before
        // the next call.
        auto print = [&](bool diagram, bool marker) {
            PrintTail tail = tiff_tail(dir.path() / "panel.tiff");
            tail.file.dpi = c.dpi;
            tail.back_px = c.back_px;
            tail.file.crosswise = true;
            if (diagram) tail.panel_diagram = PanelDiagram{&layout, 1};
            if (marker) tail.print_direction = c.factors;
            auto written = finish_print(sheet, tail);
            EXPECT_TRUE(written.ok()) << written.error();
            return testing::read_tiff_print(dir.path() / "panel.tiff").value().image;
        };
        // Three prints separate the marks: the marker is what differs from the blank sheet, the
        // diagram is what the full print adds to the one with the marker alone.
        const RgbImage blank = print(false, false);
        const RgbImage marker_only = print(false, true);
        const RgbImage both = print(true, true);
        const Box marker = changed_box(marker_only, blank);
        const Box diagram = changed_box(both, marker_only);
        ASSERT_FALSE(marker.empty());
        ASSERT_FALSE(diagram.empty());
        EXPECT_FALSE(diagram.meets(marker))
            << "diagram " << diagram.left << "," << diagram.top << " to " << diagram.right << ","
            << diagram.bottom << "; marker " << marker.left << "," << marker.top << " to "
            << marker.right << "," << marker.bottom;
        // A clockwise turn sends (x, y) to (height - 1 - y, x), so the right end of the bottom
        // band, (2399, 1599), lands at (0, 2399), the lower left corner. Equality is allowed
        // because bottom is one past the last row.
        EXPECT_GE(marker.top, diagram.bottom) << "the diagram stays above the marker";
    }
}

TEST(PrintTail, AnErrorBeforeWritingEndsThePrintWithoutAFile) {
    testing::TempDir dir;
    PrintTail tail = tiff_tail(dir.path() / "cancelled.tiff");
    int calls = 0;
    // Returning an error from the callback stops the print, and finish_print hands that error
    // back. The counter shows that it was asked exactly once.
    tail.before_write = [&]() -> std::optional<ExportError> {
        ++calls;
        return export_error(ExportError::Kind::Cancelled);
    };
    auto written = finish_print(testing::filled(300, 200, Rgb{255, 255, 255}), tail);
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.failure().kind, ExportError::Kind::Cancelled);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(fs::exists(dir.path() / "cancelled.tiff"));
}

}  // namespace
}  // namespace tvq

#include "commands/export/print_tail.h"

#include <gtest/gtest.h>

#include <filesystem>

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
    tail.back_px = 50;
    tail.frame_px = 10;
    return tail;
}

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
    ASSERT_NE(expected.samples, sheet.samples) << "the diagram draws nothing on this sheet";
    expected = quarter_turn_clockwise(expected);

    PrintTail tail = tiff_tail(dir.path() / "panel.tiff");
    tail.file.crosswise = true;
    tail.panel_diagram = PanelDiagram{&layout, 1};
    auto written = finish_print(sheet, tail);
    ASSERT_TRUE(written.ok()) << written.error();
    EXPECT_EQ(written.value().width_px, 200u);
    const auto print = testing::read_tiff_print(dir.path() / "panel.tiff");
    ASSERT_TRUE(print);
    EXPECT_EQ(print->image.samples, expected.samples);
}

TEST(PrintTail, AnErrorBeforeWritingEndsThePrintWithoutAFile) {
    testing::TempDir dir;
    PrintTail tail = tiff_tail(dir.path() / "cancelled.tiff");
    int calls = 0;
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

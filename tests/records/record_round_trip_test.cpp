/*
 * Checks that the records survive writing and reading without loss. One template writes a value in
 * both styles, reads it back through the text reader and the value reader, and compares the
 * results with the original. The tests feed it values at the edges: extreme doubles, the largest
 * u32, empty lists and strings, control characters and absent optionals.
 */
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "records/canvas_config.h"
#include "records/crop_rect.h"
#include "records/edge_label_config.h"
#include "records/export_config.h"
#include "records/marker_config.h"
#include "records/multi_panel.h"
#include "records/print_orientation.h"

namespace tvq {
namespace {

// Writes a value compact and pretty, reads each back from text and from a parsed value, and
// expects the same value every time.
template <typename T>
void expect_round_trip(const T& v) {
    // An ASSERT here leaves only this helper, so the calling test goes on with its next value.
    for (json::Style style : {json::Style::Compact, json::Style::Pretty}) {
        json::Writer w(style);
        w.value(v);
        // The status is checked before take() hands over the text, so a failed write is not
        // mistaken for a reading error.
        ASSERT_TRUE(w.status().ok());
        const std::string text = w.take();
        auto from_text = json::from_text<T>(text);
        ASSERT_TRUE(from_text.ok()) << from_text.error() << "\n" << text;
        EXPECT_EQ(from_text.value(), v) << text;
        auto from_value = json::from_value<T>(nlohmann::json::parse(text));
        ASSERT_TRUE(from_value.ok()) << from_value.error() << "\n" << text;
        EXPECT_EQ(from_value.value(), v) << text;
        // Writing what was read gives the same text.
        json::Writer again(style);
        again.value(from_text.value());
        // Doubles compare -0.0 equal to 0.0, so the equality checks above cannot show a lost sign;
        // comparing the two texts can.
        EXPECT_EQ(again.text(), text);
    }
}

// Includes the smallest positive and the largest finite double, a negative zero, and 2/3, which
// has no finite decimal form.
constexpr double kAwkward[] = {0.1,  1e-7,      1e16,  123.456, 5e-324, 1.7976931348623157e308,
                               -0.0, 2.0 / 3.0, 600.0, 0.00001};

TEST(RecordRoundTrip, CanvasRecords) {
    for (const WrapMethod& wrap :
         {WrapMethod::mirror(), WrapMethod::solid_color("#a0B1c2"), WrapMethod::stretch(),
          WrapMethod::average_color(), WrapMethod::image_wrap(), WrapMethod::solid_color("")}) {
        expect_round_trip(wrap);
        // `d` and `-d` put both signs of each number through the record; 4294967295 is the largest
        // u32.
        for (double d : kAwkward)
            expect_round_trip(CanvasConfig{d, 400, 25, 3, -d, wrap, 4294967295u});
    }
    expect_round_trip(MarkerConfig{true, false, true, 50, {0, 128, 255}, 0.2, true, false, true});
    expect_round_trip(MarkerConfig{});
    expect_round_trip(CropRect{0, 1, 4294967295u, 7});
    expect_round_trip(std::optional<CropRect>{});
}

TEST(RecordRoundTrip, ArgumentRecords) {
    for (ExportFormat f : {ExportFormat::Tiff, ExportFormat::Jpeg, ExportFormat::Pdf}) {
        expect_round_trip(f);
        // The quality 255 has to come back unchanged, so reading and writing do not clamp it to
        // 100.
        expect_round_trip(ExportConfig{f, 255, true, false});
    }
    expect_round_trip(BacksideConfig{true, std::nullopt, {}, false});
    expect_round_trip(BacksideConfig{false, "logo \"1\"\n", {"Zeile 1", "", "\xC3\xA4\t/"}, true});
    expect_round_trip(PrintOrientation::Lengthwise);
    expect_round_trip(std::optional<PrintOrientation>(PrintOrientation::Crosswise));
}

TEST(RecordRoundTrip, EdgeLabelRecords) {
    expect_round_trip(default_edge_label_config());
    EdgeLabelConfig c;
    c.enabled = true;
    // Date appears twice on purpose: the list keeps its order and its repeats.
    c.fields = {EdgeLabelField::PanelDiagram, EdgeLabelField::Date,
                EdgeLabelField::Date,         EdgeLabelField::DpiInfo,
                EdgeLabelField::Photographer, EdgeLabelField::CustomText,
                EdgeLabelField::FileName,     EdgeLabelField::Format};
    c.position = EdgeLabelPosition::Right;
    c.alignment = EdgeLabelAlignment::Center;
    c.font_color = FontColorMode{FontColorMode::Kind::Custom, {255, 0, 7}};
    // The explicit length of 4 is needed because the text contains a zero byte; without it the
    // string would end after "a".
    c.custom_text = std::string("a\0b\x1f", 4);
    c.photographer_name = "Jos\xC3\xA9 \\ \"";
    expect_round_trip(c);
    c.fields.clear();
    c.position = EdgeLabelPosition::Top;
    c.alignment = EdgeLabelAlignment::Right;
    expect_round_trip(c);
}

TEST(RecordRoundTrip, MultiPanelRecords) {
    // Two panels share index 1 and one has a negative width, which the readers take as they are.
    MultiPanelConfig config{
        {{0, 300, 400}, {1, 0.1, 1e16}, {1, -5, 0}}, {PanelLayout::Kind::Grid, 3}, 2.5};
    expect_round_trip(config);
    // `columns` is not written for a layout other than grid, so it is 0 here; another count could
    // not be read back.
    config.layout = {PanelLayout::Kind::Vertical, 0};
    config.panels.clear();
    expect_round_trip(config);
    expect_round_trip(PanelLayout{PanelLayout::Kind::Horizontal, 0});
    PanelArrangement arrangement{
        {{0, 0.5, 1e-7, 100, 200}, {4294967295u, -1, -2, 0, 0}}, 0.5, -2, 1234.5678, 200};
    expect_round_trip(arrangement);
    expect_round_trip(std::optional<PanelArrangement>{});
    expect_round_trip(PanelArrangement{});
}

}  // namespace
}  // namespace tvq

/*
 * Calls the panel arrangement command with JSON text and compares the complete answer, so key
 * order and number format such as 0.0 are checked too. The first test covers results and a failed
 * check of the arrangement, the second covers arguments refused while they are read.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/fake_context.h"
#include "support/run_command.h"

namespace tvq {
namespace {

constexpr const char* kTwoPanels =
    R"({"panels":[{"index":0,"widthMm":300,"heightMm":200},{"index":1,"widthMm":300,"heightMm":200}],)"
    R"("layout":{"type":"horizontal"},"gapMm":50})";

// `rest` is the text of the remaining keys without braces.
std::string arrange(AppContext& ctx, const std::string& config, const std::string& rest) {
    return testing::run_command(ctx, "calculate_panel_arrangement",
                                R"({"multiPanelConfig":)" + config + "," + rest + "}");
}

TEST(CalculatePanelArrangementCommand, AnswersTheArrangementOrTheCheckMessage) {
    testing::FakeContext ctx;
    // With image wrap a panel takes its face plus 25 mm on both sides, 350 x 250 mm, and the two
    // frame sides fill the gap of 50 mm, so the rectangles touch. 700 mm over 1400 pixels is 2
    // pixels per mm, and the height of 500 is centred at (1000 - 500) / 2 = 250.
    EXPECT_EQ(
        arrange(ctx, kTwoPanels,
                R"("imageWidth":1400,"imageHeight":1000,"frameDepthMm":25,"isImageWrap":true)"),
        R"(ok:{"rects":[{"index":0,"x":0.0,"y":250.0,"width":700.0,"height":500.0},)"
        R"({"index":1,"x":700.0,"y":250.0,"width":700.0,"height":500.0}],)"
        R"("groupX":0.0,"groupY":250.0,"groupWidth":1400.0,"groupHeight":500.0})");
    EXPECT_EQ(
        arrange(ctx, R"({"panels":[],"layout":{"type":"grid","columns":2},"gapMm":0})",
                R"("imageWidth":1400,"imageHeight":1000,"frameDepthMm":0,"isImageWrap":false)"),
        R"(ok:{"rects":[],"groupX":0.0,"groupY":0.0,"groupWidth":0.0,"groupHeight":0.0})");
    EXPECT_EQ(arrange(ctx, kTwoPanels,
                      R"("imageWidth":0,"imageHeight":1000,"frameDepthMm":0,"isImageWrap":false)"),
              "error:Panel 0 has zero dimensions");
}

TEST(CalculatePanelArrangementCommand, RefusesAMissingOrMalformedArgumentFirst) {
    testing::FakeContext ctx;
    EXPECT_EQ(arrange(ctx, kTwoPanels, R"("imageWidth":1400,"frameDepthMm":0,"isImageWrap":false)"),
              "error:invalid args `imageHeight` for command `calculate_panel_arrangement`: command "
              "calculate_panel_arrangement missing required key imageHeight");
    EXPECT_EQ(arrange(ctx, kTwoPanels,
                      R"("imageWidth":1400,"imageHeight":1000,"frameDepthMm":0,"isImageWrap":1)"),
              "error:invalid args `isImageWrap` for command `calculate_panel_arrangement`: invalid "
              "type: integer `1`, expected a boolean");
    // imageWidth is wrong too and later keys are absent, but the config is read first. Variant
    // names are case-sensitive.
    EXPECT_EQ(
        arrange(ctx, R"({"panels":[],"layout":{"type":"Grid"},"gapMm":0})", R"("imageWidth":-1)"),
        "error:invalid args `multiPanelConfig` for command `calculate_panel_arrangement`: "
        "unknown variant `Grid`, expected one of `horizontal`, `vertical`, `grid`");
}

}  // namespace
}  // namespace tvq

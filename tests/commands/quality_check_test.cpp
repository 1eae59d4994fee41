/*
 * Pins down the print quality report on two levels. The first tests call assess_print_quality
 * directly and compare its numbers, rating and warnings. The later ones send JSON through the
 * dispatcher by way of call() and compare the answer text, so key order, number format and error
 * wording count as well. Both levels share the 600 x 400 mm print with 3 mm overlap, so a change
 * to the formula shows up in both.
 */
#include "commands/quality_check.h"

#include <gtest/gtest.h>

#include <cmath>

#include "commands/dispatcher.h"
#include "support/answers.h"
#include "support/fake_context.h"

namespace tvq {
namespace {

using R = QualityRating;

// The overlap counts on both sides, so the print measures 606 x 406 mm. For 6000 x 4000 px the
// width gives 251.5 dpi and the height 250.2, and the lower one decides. At 250 dpi, 406 mm need
// 3996 px; 3996 / 4000 is the scale 0.999, the larger of the two ratios. The maximum width is 6000
// px at 150 dpi, 1016 mm, less 6 mm of overlap.
TEST(QualityCheck, ReportsOfTheWorkedCases) {
    const struct {
        uint32_t w, h;
        double effective;
        uint32_t actual;
        R rating;
        uint32_t tw, th;
        double scale, max_w, max_h;
        size_t warnings;
    } cases[] = {
        {6000, 4000, 250.2463054187192, 250, R::Green, 5965, 3996, 0.999, 1010.0, 671.3333, 0},
        {3000, 2000, 125.1231527093596, 125, R::Yellow, 2982, 1998, 0.999, 502.0, 332.6667, 0},
        {1000, 700, 41.91, 72, R::Red, 1718, 1151, 1.718, 163.3333, 112.5333, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.w);
        const QualityReport r = assess_print_quality(c.w, c.h, 600, 400, 3, 300);
        EXPECT_NEAR(r.effective_dpi, c.effective, 0.01);
        EXPECT_EQ(r.actual_export_dpi, c.actual);
        EXPECT_EQ(r.rating, c.rating);
        EXPECT_EQ(r.target_width_px, c.tw);
        EXPECT_EQ(r.target_height_px, c.th);
        EXPECT_NEAR(r.scale_factor, c.scale, 0.001);
        EXPECT_NEAR(r.max_width_at_150dpi_mm, c.max_w, 0.001);
        EXPECT_NEAR(r.max_height_at_150dpi_mm, c.max_h, 0.001);
        EXPECT_EQ(r.warnings.size(), c.warnings);
    }
    // At 41.9 dpi the export is held at 72 dpi, so 606 mm need 1718 px from 1000. The 72% in the
    // text is that scale of 1.718, rounded, and not the dpi value.
    const QualityReport red = assess_print_quality(1000, 700, 600, 400, 3, 300);
    ASSERT_EQ(red.warnings.size(), 2u);
    EXPECT_EQ(red.warnings[0], "Bild wird um 72% vergrößert. Qualitätsverlust möglich.");
    EXPECT_EQ(red.warnings[1], "Auflösung zu niedrig: Pixel werden sichtbar sein.");
    EXPECT_DOUBLE_EQ(assess_print_quality(6000, 4000, 600, 400, 3, 300).effective_dpi,
                     250.2463054187192);
}

TEST(QualityCheck, ThresholdsAndTheConfiguredResolution) {
    // A 254 mm print area is 10 inches: 1500 px reach exactly 150 dpi, 1000 px exactly 100.
    EXPECT_EQ(assess_print_quality(1500, 1500, 254, 254, 0, 300).rating, R::Green);
    EXPECT_EQ(assess_print_quality(1499, 1500, 254, 254, 0, 300).rating, R::Yellow);
    EXPECT_EQ(assess_print_quality(1000, 1000, 254, 254, 0, 300).rating, R::Yellow);
    EXPECT_EQ(assess_print_quality(999, 1000, 254, 254, 0, 300).rating, R::Red);
    EXPECT_TRUE(assess_print_quality(1000, 1000, 254, 254, 0, 300).warnings.empty());
    // 999 px give 99.9 dpi, exported at 99: the target of 990 px is smaller than the image, so
    // only the low resolution warning is left.
    EXPECT_EQ(assess_print_quality(999, 1000, 254, 254, 0, 300).warnings.size(), 1u);
    // The export never exceeds the configured resolution nor goes below 72.
    EXPECT_EQ(assess_print_quality(2500, 2500, 254, 254, 0, 200).actual_export_dpi, 200u);
    // 299.9 dpi is cut down to 299, not rounded up to 300.
    EXPECT_EQ(assess_print_quality(2999, 2999, 254, 254, 0, 300).actual_export_dpi, 299u);
    EXPECT_EQ(assess_print_quality(100, 100, 254, 254, 0, 300).actual_export_dpi, 72u);
    // With a configured resolution of 0, the lower limit of 72 wins over the upper one.
    EXPECT_EQ(assess_print_quality(2500, 2500, 254, 254, 0, 0).actual_export_dpi, 72u);
}

TEST(QualityCheck, MaximumAt150DpiIsNeverNegative) {
    const QualityReport r = assess_print_quality(100, 6000, 600, 400, 10, 300);
    EXPECT_EQ(r.max_width_at_150dpi_mm, 0.0);  // 16.9 mm - 20 mm
    EXPECT_NEAR(r.max_height_at_150dpi_mm, 1016 - 20, 1e-9);
}

TEST(QualityCheck, DegenerateSizesGiveAnAnswer) {
    const QualityReport none = assess_print_quality(0, 0, 600, 400, 3, 300);
    EXPECT_EQ(none.effective_dpi, 0.0);
    EXPECT_EQ(none.rating, R::Red);
    EXPECT_EQ(none.actual_export_dpi, 72u);
    EXPECT_TRUE(std::isinf(none.scale_factor));
    ASSERT_EQ(none.warnings.size(), 1u);  // no percentage of an infinite enlargement
    const QualityReport flat = assess_print_quality(6000, 4000, 0, 0, 0, 300);
    EXPECT_TRUE(std::isinf(flat.effective_dpi));
    EXPECT_EQ(flat.actual_export_dpi, 300u);
    EXPECT_EQ(flat.target_width_px, 0u);
    EXPECT_EQ(flat.rating, R::Green);
    // -600 mm plus 6 mm of overlap stays negative, and so does the dpi, which rates red. The
    // target width is unsigned and must end at 0, not at a wrapped value.
    const QualityReport negative = assess_print_quality(6000, 4000, -600, 400, 3, 300);
    EXPECT_EQ(negative.rating, R::Red);
    EXPECT_EQ(negative.target_width_px, 0u);
}

// Slot 0 ties the sink to the await. The text returned starts with "ok:" or "error:".
std::string call(const std::string& args) {
    testing::FakeContext ctx;
    testing::Answers answers;
    EXPECT_TRUE(dispatch(ctx, "check_quality", CommandArgs::parse(args), answers.sink(0)));
    return answers.await(0);
}

// Size, overlap and dpi match the worked cases, so their numbers carry over. Callers add the outer
// object's closing brace.
constexpr const char* kCanvas =
    R"({"widthMm":600,"heightMm":400,"frameDepthMm":25,"overlapMm":3,"backMarginMm":25,)"
    R"("wrapMethod":{"type":"mirror"},"outputDpi":300})";

TEST(QualityCheckCommand, AnswersTheReportAsCompactJson) {
    EXPECT_EQ(
        call(std::string(R"({"imageWidth":6000,"imageHeight":4000,"config":)") + kCanvas + "}"),
        "ok:{\"effectiveDpi\":250.2463054187192,\"actualExportDpi\":250,\"rating\":\"green\","
        "\"targetWidthPx\":5965,\"targetHeightPx\":3996,\"scaleFactor\":0.999,"
        "\"maxWidthAt150dpiMm\":1010.0,\"maxHeightAt150dpiMm\":671.3333333333334,"
        "\"warnings\":[]}");
    const std::string red =
        call(std::string(R"({"imageWidth":1000,"imageHeight":700,"config":)") + kCanvas + "}");
    EXPECT_NE(red.find("\"rating\":\"red\""), std::string::npos) << red;
    EXPECT_NE(red.find("\"warnings\":[\"Bild wird um 72% vergrößert. Qualitätsverlust möglich.\","
                       "\"Auflösung zu niedrig: Pixel werden sichtbar sein.\"]"),
              std::string::npos)
        << red;
    // Zero pixels: the infinite scale factor is written as null.
    const std::string none =
        call(std::string(R"({"imageWidth":0,"imageHeight":0,"config":)") + kCanvas + "}");
    EXPECT_NE(none.find("\"scaleFactor\":null"), std::string::npos) << none;
}

TEST(QualityCheckCommand, RefusesMissingOrMalformedArgumentsInOrder) {
    EXPECT_EQ(call(R"({"imageHeight":1,"config":{}})"),
              "error:invalid args `imageWidth` for command `check_quality`: command check_quality "
              "missing required key imageWidth");
    // imageHeight is missing here too, yet the error names imageWidth: the first key is fully
    // checked before the next is read.
    EXPECT_EQ(call(R"({"imageWidth":1.5,"config":{}})"),
              "error:invalid args `imageWidth` for command `check_quality`: invalid type: floating "
              "point `1.5`, expected u32");
    EXPECT_EQ(call(R"({"imageWidth":1,"imageHeight":2,"config":{}})"),
              "error:invalid args `config` for command `check_quality`: missing field `widthMm`");
}

}  // namespace
}  // namespace tvq

/*
 * Renders collages as small preview pictures and checks their size, their layout and the colours
 * at chosen points. Most tests call the renderer directly with a canvas in millimetres, then
 * decode the JPEG inside the returned data URL, so both the reported pixel sizes and the real ones
 * are compared. The last test sends JSON through the dispatcher and checks the form of the answer
 * and the errors for bad arguments or an oversized sheet.
 */
#include <gtest/gtest.h>

#include "commands/collage/collage_commands.h"
#include "commands/collage/collage_sources.h"
#include "commands/dispatcher.h"
#include "support/answers.h"
#include "support/fake_context.h"
#include "support/image_files.h"
#include "support/image_fixtures.h"
#include "support/test_images.h"
#include "utils/base64.h"

namespace tvq {
namespace {

using testing::filled;

// With the default zero sides the sheet is the bare face. The 300 dpi set here does not decide the
// preview's size, which follows from a face of about 800 pixels.
CanvasConfig canvas(double w, double h, double depth = 0, double overlap = 0, double back = 0,
                    WrapMethod wrap = WrapMethod::mirror()) {
    CanvasConfig c;
    c.width_mm = w;
    c.height_mm = h;
    c.frame_depth_mm = depth;
    c.overlap_mm = overlap;
    c.back_margin_mm = back;
    c.wrap_method = std::move(wrap);
    c.output_dpi = 300;
    return c;
}

RgbImage decode_preview(const std::string& url) {
    const std::string prefix = "data:image/jpeg;base64,";
    EXPECT_EQ(url.rfind(prefix, 0), 0u);
    // The prefix must be checked first: what follows it is pure base64, and a URL shorter than the
    // prefix would make substr throw.
    auto bytes = base64_decode(std::string_view(url).substr(prefix.size()));
    EXPECT_TRUE(bytes.ok());
    const auto jpeg = testing::decode_with_turbojpeg(*bytes);
    EXPECT_TRUE(jpeg.ok);
    RgbImage img = RgbImage::uninitialized(uint32_t(jpeg.width), uint32_t(jpeg.height));
    std::copy(jpeg.rgb.begin(), jpeg.rgb.end(), img.samples.begin());
    return img;
}

bool near(Rgb a, Rgb b, int tolerance = 6) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

Result<PreviewResult> preview(const CollageConfig& collage, const CanvasConfig& c) {
    return render_collage_preview(collage, c, std::nullopt, std::nullopt, std::nullopt,
                                  collage_file_sources());
}

// A 600 mm face over 800 pixels gives 800 / (600 / 25.4) = 33.87 dpi, and each length is then
// rounded by itself: 610 mm is 813.3 and becomes 813, 20 mm is 26.7 and becomes 27. Under the
// image wrap the drawn width is 600 + 2 x 20 = 640 mm, or 853 pixels, with no overlap or border
// added.
TEST(CollagePreview, FaceOfAboutEightHundredPixels) {
    const struct {
        CanvasConfig canvas;
        uint32_t width, height, frame, back;
    } cases[] = {
        {canvas(600, 400), 800, 533, 0, 0},
        // 533 / (400 / 25.4) dpi makes the face exactly 799.5 high, which rounds up.
        {canvas(400, 600), 533, 800, 0, 0},
        {canvas(300, 300), 800, 800, 0, 0},
        // 33.87 dpi: the face and 5 mm overlap 813 x 547, a 15 mm border of 20, a 10 mm back
        // margin of 13, a 20 mm frame depth of 27.
        {canvas(600, 400, 20, 5, 10), 813 + 40 + 26, 547 + 40 + 26, 27, 13},
        // Under the image wrap the picture covers the sides itself and is not extended.
        {canvas(600, 400, 20, 5, 10, WrapMethod::image_wrap()), 853 + 26, 587 + 26, 27, 13},
    };
    for (const auto& c : cases) {
        auto got = preview(CollageConfig{}, c.canvas);
        ASSERT_TRUE(got.ok()) << got.error();
        EXPECT_EQ(got->output_width_px, c.width);
        EXPECT_EQ(got->output_height_px, c.height);
        EXPECT_EQ(got->frame_depth_px, c.frame);
        EXPECT_EQ(got->back_margin_px, c.back);
        const RgbImage img = decode_preview(got->preview_data_url);
        EXPECT_EQ(img.width, c.width);
        EXPECT_EQ(img.height, c.height);
    }
    EXPECT_DOUBLE_EQ(collage_preview_scale(canvas(600, 400)).dpi, 800 / (600 / 25.4));
}

TEST(CollagePreview, EmptyCollageShowsItsBackgroundWrappedOnTheWhiteSheet) {
    CollageConfig collage;
    collage.background_color = "#204060";
    auto got = preview(collage, canvas(600, 400, 20, 5, 10, WrapMethod::solid_color("#ff0000")));
    ASSERT_TRUE(got.ok()) << got.error();
    const RgbImage img = decode_preview(got->preview_data_url);
    EXPECT_TRUE(near(testing::pixel(img, img.width / 2, img.height / 2), Rgb{32, 64, 96}));
    // The sheet's outer 13 pixels are back margin and the next 20 are wrap, so x = 21 lies 8
    // pixels into the wrap colour and (4, 4) is still in the margin.
    EXPECT_TRUE(near(testing::pixel(img, 13 + 8, img.height / 2), Rgb{255, 0, 0}));  // wrap
    EXPECT_TRUE(near(testing::pixel(img, 4, 4), Rgb{255, 255, 255}));                // margin
    auto white = preview(CollageConfig{}, canvas(600, 400));
    ASSERT_TRUE(white.ok());
    const RgbImage w = decode_preview(white->preview_data_url);
    EXPECT_TRUE(near(testing::pixel(w, 400, 266), Rgb{255, 255, 255}, 2));
}

TEST(CollagePreview, ItemsAreMeasuredFromTheFaceAndUnderTheImageWrapReachTheSides) {
    testing::TempDir dir;
    ASSERT_TRUE(testing::write_png(dir / "red.png", to_decoded(filled(64, 64, Rgb{255, 0, 0}))));
    CollageItem item;
    item.id = "a";
    item.image_path = (dir / "red.png").string();
    item.width_mm = 100;
    item.height_mm = 100;
    item.opacity = 1;
    CollageConfig collage;
    collage.background_color = "#0000ff";
    collage.items = {item};
    // A 300 x 300 mm face over 800 pixels with 25 mm sides: 933 pixels drawn in all.
    const CanvasConfig c = canvas(300, 300, 25, 0, 0, WrapMethod::image_wrap());
    // The item is at 0, 0, the corner of the face and not of the sheet. 25 mm x 800 / 300 = 66.7,
    // so the corner is at pixel 67; the points 8 pixels to either side stay clear of the colours
    // that JPEG mixes along the edge.
    auto at_corner = preview(collage, c);
    ASSERT_TRUE(at_corner.ok()) << at_corner.error();
    const RgbImage img = decode_preview(at_corner->preview_data_url);
    ASSERT_EQ(img.width, 933u);
    // The face's corner lies 25 mm (67 px at this scale) inside the sheet's.
    const uint32_t side = 67;
    EXPECT_TRUE(near(testing::pixel(img, side - 8, side - 8), Rgb{0, 0, 255}));
    EXPECT_TRUE(near(testing::pixel(img, side + 8, side + 8), Rgb{255, 0, 0}));
    // Moving the item back by the 25 mm frame depth puts its corner on the sheet's own corner, so
    // red now reaches pixel (2, 2).
    collage.items[0].x = -25;
    collage.items[0].y = -25;
    auto at_edge = preview(collage, c);
    ASSERT_TRUE(at_edge.ok());
    EXPECT_TRUE(
        near(testing::pixel(decode_preview(at_edge->preview_data_url), 2, 2), Rgb{255, 0, 0}));
}

std::string call(AppContext& ctx, const std::string& args) {
    testing::Answers answers;
    EXPECT_TRUE(
        dispatch(ctx, "prepare_collage_preview", CommandArgs::parse(args), answers.sink(0)));
    return answers.await(0);
}

TEST(PrepareCollagePreviewCommand, AnswersThePreviewOrTheArgumentError) {
    testing::FakeContext ctx;
    const std::string canvas_json =
        R"({"widthMm":600,"heightMm":400,"frameDepthMm":0,"overlapMm":0,"backMarginMm":0,)"
        R"("wrapMethod":{"type":"mirror"},"outputDpi":300})";
    // A null for an optional argument counts as leaving it out, not as a wrong type.
    const std::string ok =
        call(ctx, R"({"collageConfig":{"items":[]},"canvasConfig":)" + canvas_json +
                      R"(,"markerConfig":null,"logoProfile":null})");
    EXPECT_TRUE(ok.starts_with(R"(ok:{"previewDataUrl":"data:image/jpeg;base64,)"))
        << ok.substr(0, 100);
    // The image data in the middle is not compared; the ending fixes the sizes and the order of
    // the fields.
    EXPECT_TRUE(ok.ends_with(
        R"(","outputWidthPx":800,"outputHeightPx":533,"frameDepthPx":0,"backMarginPx":0})"))
        << ok.substr(ok.size() - 100);

    EXPECT_EQ(call(ctx, R"({"canvasConfig":)" + canvas_json + "}"),
              "error:invalid args `collageConfig` for command `prepare_collage_preview`: command "
              "prepare_collage_preview missing required key collageConfig");
    // Unlike the absent key above, the argument is present here, and the error names the first
    // field the item lacks.
    EXPECT_EQ(
        call(ctx, R"({"collageConfig":{"items":[{"id":"a"}]},"canvasConfig":)" + canvas_json + "}"),
        "error:invalid args `collageConfig` for command `prepare_collage_preview`: missing "
        "field `x`");
    EXPECT_EQ(call(ctx, R"({"collageConfig":{"items":[]},"canvasConfig":)" + canvas_json +
                            R"(,"edgeLabelConfig":7})"),
              "error:invalid args `edgeLabelConfig` for command `prepare_collage_preview`: "
              "invalid type: integer `7`, expected struct EdgeLabelConfig");
    // Sides beyond what a JPEG can hold are refused, not attempted.
    const std::string deep =
        R"({"widthMm":600,"heightMm":400,"frameDepthMm":100000,"overlapMm":0,"backMarginMm":0,)"
        R"("wrapMethod":{"type":"imageWrap"},"outputDpi":300})";
    const std::string refused =
        call(ctx, R"({"collageConfig":{"items":[]},"canvasConfig":)" + deep + "}");
    EXPECT_TRUE(refused.starts_with("error:Canvas too large: ")) << refused;
}

}  // namespace
}  // namespace tvq

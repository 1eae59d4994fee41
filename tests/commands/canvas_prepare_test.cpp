/*
 * Renders canvas previews and checks them by decoding the returned data URL and sampling pixels,
 * mostly at the centre. The sources are painted in flat colours, so the colour found tells which
 * part of which source was used. The tests separate two kinds of size: the preview's own pixels,
 * which follow the requested long edge, and the reported output sizes, which follow the canvas and
 * must match an exported file. The last test sends the same work through the `prepare_canvas`
 * command and checks its answers and refusals.
 */
#include "commands/canvas_prepare.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "commands/dispatcher.h"
#include "commands/export/export_pipeline.h"
#include "support/answers.h"
#include "support/fake_context.h"
#include "support/image_files.h"
#include "support/image_fixtures.h"
#include "support/test_images.h"
#include "utils/atomic_file.h"
#include "utils/base64.h"

namespace tvq {
namespace {

using testing::filled;
using testing::generated;

constexpr std::string_view kJpegPrefix = "data:image/jpeg;base64,";

// The overlap is added on both sides, so the print area is 606 x 406 mm. At the default long edge
// the preview has 1000 / 606 = 1.65 px per mm: a height of 670, a wrap of (25 - 3) x 1.65 = 36 and
// a back margin of 25 x 1.65 = 41.
CanvasConfig worked_example_canvas() {
    CanvasConfig c;
    c.width_mm = 600;
    c.height_mm = 400;
    c.frame_depth_mm = 25;
    c.overlap_mm = 3;
    c.back_margin_mm = 25;
    c.wrap_method = WrapMethod::mirror();
    c.output_dpi = 300;
    return c;
}

std::string jpeg_bytes(const RgbImage& img) {
    const auto jpeg = testing::encode_jpeg(img, 95, /*subsample=*/true);
    return std::string(jpeg.begin(), jpeg.end());
}

// A JPEG source on disk, its left half red and its right half blue.
std::string write_source(const testing::TempDir& dir, uint32_t w, uint32_t h,
                         const char* name = "photo.jpg") {
    const auto path = dir / name;
    const RgbImage img = generated(w, h, [w](uint32_t x, uint32_t) {
        return x < w / 2 ? Rgb{220, 30, 30} : Rgb{30, 30, 220};
    });
    EXPECT_TRUE(write_file_atomic(path, jpeg_bytes(img)).ok());
    return path.string();
}

// Cuts the prefix off before decoding, as base64 covers just the part after the comma.
testing::DecodedJpeg preview_picture(const PreviewResult& r) {
    EXPECT_TRUE(std::string_view(r.preview_data_url).starts_with(kJpegPrefix));
    auto bytes = base64_decode(std::string_view(r.preview_data_url).substr(kJpegPrefix.size()));
    EXPECT_TRUE(bytes.ok());
    return testing::decode_with_turbojpeg(bytes.value());
}

// Rows are packed without padding at 3 bytes a pixel. `x` and `y` are not checked, so they must
// lie inside the picture.
Rgb picture_pixel(const testing::DecodedJpeg& p, int x, int y) {
    const uint8_t* s = p.rgb.data() + (size_t(y) * p.width + x) * 3;
    return Rgb{s[0], s[1], s[2]};
}

// Starts with the preview's default markers and label. Tests that sample a pixel mostly replace
// the markers with an empty `MarkerConfig`, so that no line can cross the sampled spot.
CanvasPreviewRequest request(const std::string& path, CanvasConfig config) {
    CanvasPreviewRequest r;
    r.image_path = path;
    r.config = config;
    r.markers = default_preview_marker_config();
    r.label = default_edge_label_config();
    return r;
}

TEST(CanvasPreview, WorkedExampleSizes) {
    testing::TempDir dir;
    const auto result =
        render_canvas_preview(request(write_source(dir, 1200, 800), worked_example_canvas()));
    ASSERT_TRUE(result.ok()) << result.error();
    // Preview 1000 x 670, wrap 36, back 41: sheet 1154 x 824. The file at 300 dpi: picture
    // 7157 x 4795, wrap 260 and back margin 295 on every side.
    const auto picture = preview_picture(result.value());
    ASSERT_TRUE(picture.ok);
    EXPECT_EQ(picture.width, 1154);
    EXPECT_EQ(picture.height, 824);
    // 7157 + 2 x 260 + 2 x 295 = 8267, and 4795 + 520 + 590 = 5905 for the height.
    EXPECT_EQ(result->output_width_px, 8267u);
    EXPECT_EQ(result->output_height_px, 5905u);
    EXPECT_EQ(result->frame_depth_px, 295u);
    EXPECT_EQ(result->back_margin_px, 295u);
    // The whole text is compared, so the names and the order of the keys are fixed too.
    EXPECT_EQ(
        json::to_compact(result.value()),
        R"({"previewDataUrl":")" + result->preview_data_url +
            R"(","outputWidthPx":8267,"outputHeightPx":5905,"frameDepthPx":295,"backMarginPx":295})");
    // White back margin, the picture inside it.
    EXPECT_EQ(picture_pixel(picture, 20, 400).r > 240, true);
}

// The sizes the preview answers are those of the file the export writes, each part of the
// sheet rounded as the export rounds it, not the sheet's whole length rounded once.
TEST(CanvasPreview, TheSizesShownAreThoseOfTheExportedFile) {
    testing::TempDir dir;
    const std::string path = write_source(dir, 2400, 1800);
    auto canvas = [](double w, double h, double frame, double overlap, double back,
                     WrapMethod wrap) {
        CanvasConfig c = worked_example_canvas();
        c.width_mm = w;
        c.height_mm = h;
        c.frame_depth_mm = frame;
        c.overlap_mm = overlap;
        c.back_margin_mm = back;
        c.wrap_method = wrap;
        return c;
    };
    // In the first case the picture is 126 mm or 1488 px, the wrap 37 mm or 437 px and the back
    // margin 50 mm or 591 px: 1488 + 874 + 1182 = 3544. Rounding the full 300 mm once would give
    // 3543. The last case is a control where both ways agree.
    const struct {
        const char* name;
        CanvasConfig config;
        uint32_t width, height;
    } cases[] = {
        {"mirror, both sides one more", canvas(120, 80, 40, 3, 50, WrapMethod::mirror()), 3544,
         3072},
        {"solid colour, one less", canvas(150, 100, 20, 5, 15, WrapMethod::solid_color("#ffffff")),
         2598, 2007},
        {"image wrap, one less", canvas(120, 80, 25, 3, 25, WrapMethod::image_wrap()), 2598, 2125},
        {"where one rounding agrees", canvas(120, 80, 25, 3, 25, WrapMethod::mirror()), 2598, 2126},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto preview = render_canvas_preview(request(path, c.config));
        ASSERT_TRUE(preview.ok()) << preview.error();
        ExportJob job;
        job.image_path = path;
        job.print.output = (dir / "print.tif").string();
        job.print.canvas = c.config;
        job.print.export_config.format = ExportFormat::Tiff;
        job.file_name = "photo.jpg";
        // A real export supplies the sizes to compare with, so the preview is held to the writer's
        // result as well as to the table.
        const auto exported = export_canvas_file(job, nullptr, [](uint32_t, std::string_view) {});
        ASSERT_TRUE(exported.ok()) << exported.error();
        const ExportResult& file = exported.value();
        EXPECT_EQ(file.width_px, c.width);
        EXPECT_EQ(file.height_px, c.height);
        EXPECT_EQ(preview->output_width_px, file.width_px);
        EXPECT_EQ(preview->output_height_px, file.height_px);
    }
}

TEST(CanvasPreview, LongEdgeIsLimitedAndSizesStayNominal) {
    testing::TempDir dir;
    const std::string path = write_source(dir, 1200, 800);
    const struct {
        uint32_t asked;
        int width, height;
    } cases[] = {
        // L = 500: 500 x 335, wrap 18, back 21.  L = 2500: 2500 x 1675, wrap 91, back 103.
        {300, 500 + 36 + 42, 335 + 36 + 42},
        {2500, 2500 + 182 + 206, 1675 + 182 + 206},
    };
    // The request for 300 is raised to 500, while 2500 is taken as asked. The sums in the table
    // are the picture plus twice the wrap and twice the back margin, as in 500 + 2 x 18 + 2 x 21.
    // Neither the long edge nor the crop changes the reported output sizes.
    for (const auto& c : cases) {
        CanvasPreviewRequest r = request(path, worked_example_canvas());
        r.long_edge = c.asked;
        r.crop = CropRect{10, 10, 300, 200};
        const auto result = render_canvas_preview(r);
        ASSERT_TRUE(result.ok()) << result.error();
        const auto picture = preview_picture(result.value());
        EXPECT_EQ(picture.width, c.width);
        EXPECT_EQ(picture.height, c.height);
        EXPECT_EQ(result->output_width_px, 8267u);
        EXPECT_EQ(result->back_margin_px, 295u);
    }
}

// Here the height is the long edge: 1000 px for 650 mm, so 450 mm become 692 px. The 3 mm overlap
// plays no part, because the picture itself covers the frame. The file is 5315 + 2 x 295 = 5905 px
// wide.
TEST(CanvasPreview, PortraitAreaAndImageWrap) {
    testing::TempDir dir;
    const std::string path = write_source(dir, 800, 1200);
    CanvasConfig portrait = worked_example_canvas();
    portrait.width_mm = 400;
    portrait.height_mm = 600;
    portrait.wrap_method = WrapMethod::image_wrap();
    // Image wrap: the area includes the whole frame (450 x 650 mm): 692 x 1000, no wrap step;
    // s = 692 / 450, back round(25 s) = 38.
    const auto result = render_canvas_preview(request(path, portrait));
    ASSERT_TRUE(result.ok()) << result.error();
    const auto picture = preview_picture(result.value());
    EXPECT_EQ(picture.width, 692 + 2 * 38);
    EXPECT_EQ(picture.height, 1000 + 2 * 38);
    // The file: the picture over the whole frame (5315 x 7677) and the back margin, no wrap.
    EXPECT_EQ(result->output_width_px, 5905u);
    EXPECT_EQ(result->output_height_px, 8267u);
}

TEST(CanvasPreview, CropIsScaledFromTheFullSourceToTheLoadedPicture) {
    // A 4000 x 3000 JPEG loads at 1/4 scale (1000 x 750); the crop of the right half in full
    // pixels must show only blue.
    testing::TempDir dir;
    const std::string path = write_source(dir, 4000, 3000);
    // The crop is given in pixels of the full source: x 2200 becomes 550 of 1000, right of the
    // colour border at 500. Used unscaled, it would lie outside the loaded picture.
    CanvasPreviewRequest r = request(path, worked_example_canvas());
    r.crop = CropRect{2200, 0, 1600, 3000};
    r.markers = MarkerConfig{};
    const auto result = render_canvas_preview(r);
    ASSERT_TRUE(result.ok()) << result.error();
    const auto picture = preview_picture(result.value());
    const Rgb centre = picture_pixel(picture, picture.width / 2, picture.height / 2);
    EXPECT_GT(centre.b, 180);
    EXPECT_LT(centre.r, 80);
    // A crop reaching beyond the picture, or of zero width, still renders.
    r.crop = CropRect{3999, 2999, 0, 100000};
    EXPECT_TRUE(render_canvas_preview(r).ok());
}

TEST(CanvasPreview, CropCoordinateOnAnExactHalfPixelRoundsUp) {
    // A 1174 px wide source shown by a 147 px wide preview: x 587 lands on 73.5 and rounds to
    // 74. Column 73 is red, every other column blue; the crop is one column wide.
    testing::TempDir dir;
    const RgbImage small = generated(147, 100, [](uint32_t x, uint32_t) {
        return x == 73 ? Rgb{230, 20, 20} : Rgb{20, 20, 230};
    });
    // PNG keeps the single red column exact; JPEG would bleed it into its neighbours.
    ASSERT_TRUE(testing::write_png(dir / "preview.png", to_decoded(small)));
    const std::vector<uint8_t> png = testing::read_bytes(dir / "preview.png");
    // No file is written at this path, so a successful result can only come from `source_preview`.
    CanvasPreviewRequest r = request((dir / "unused.jpg").string(), worked_example_canvas());
    r.markers = MarkerConfig{};
    r.source_preview = "data:image/png;base64," + base64_encode(png);
    r.orig_width = 1174;
    r.orig_height = 800;
    r.crop = CropRect{587, 0, 8, 800};  // width 8 x 147 / 1174 = 1.0017: one column
    const auto result = render_canvas_preview(r);
    ASSERT_TRUE(result.ok()) << result.error();
    const auto picture = preview_picture(result.value());
    // 587 x 147 / 1174 is exactly 73.5, so rounding down would pick column 73 and turn the centre
    // red.
    const Rgb centre = picture_pixel(picture, picture.width / 2, picture.height / 2);
    EXPECT_GT(centre.b, 180);
    EXPECT_LT(centre.r, 80);
}

TEST(CanvasPreview, WithoutACropTheCentreOfTheSourceIsTakenAtTheFrontsAspect) {
    // A 900 x 300 source, its middle third blue and the outer thirds red, on a square front:
    // the centred crop is the middle 300 x 300.
    testing::TempDir dir;
    const RgbImage source = generated(900, 300, [](uint32_t x, uint32_t) {
        return x >= 300 && x < 600 ? Rgb{30, 30, 220} : Rgb{220, 30, 30};
    });
    ASSERT_TRUE(write_file_atomic(dir / "wide.jpg", jpeg_bytes(source)).ok());
    CanvasConfig square = worked_example_canvas();
    square.width_mm = square.height_mm = 400;
    CanvasPreviewRequest r = request((dir / "wide.jpg").string(), square);
    r.markers = MarkerConfig{};
    const auto result = render_canvas_preview(r);
    ASSERT_TRUE(result.ok()) << result.error();
    const auto picture = preview_picture(result.value());
    // Print area 406 mm square at 1000 px: wrap 54, back 62, sheet 1232 square; the picture
    // and its wrap are all blue.
    ASSERT_EQ(picture.width, 1232);
    ASSERT_EQ(picture.height, 1232);
    // The points run from the left wrap over the front to the right wrap. One source pixel covers
    // 1000 / 300 = 3.3 sheet pixels, so the points 5 or 6 px inside the front lie less than two
    // source pixels from the crop's edge, and a crop even slightly off centre would bring in red.
    for (const int x : {62 + 3, 62 + 54 + 5, 616, 1232 - 62 - 54 - 6, 1232 - 62 - 4}) {
        const Rgb p = picture_pixel(picture, x, 616);
        EXPECT_GT(p.b, 180) << x;
        EXPECT_LT(p.r, 80) << x;
    }
}

TEST(CanvasPreview, FullSourceDecodesTheFileEvenWithASourcePreview) {
    // The file's right half is blue; the source preview is green. With fullSource the crop is
    // taken in the decoded file's own pixels.
    testing::TempDir dir;
    const std::string path = write_source(dir, 1200, 800);
    CanvasPreviewRequest r = request(path, worked_example_canvas());
    r.markers = MarkerConfig{};
    const std::string green = jpeg_bytes(filled(120, 80, Rgb{20, 200, 20}));
    r.source_preview =
        std::string(kJpegPrefix) +
        base64_encode(std::span(reinterpret_cast<const uint8_t*>(green.data()), green.size()));
    // These sizes disagree with the 1200 x 800 file on purpose of the check: scaled by them, x 700
    // to 1150 would land at 70 to 115, in the red half. Blue at the centre shows that they are
    // ignored and the crop is used as it stands.
    r.orig_width = 12000;
    r.orig_height = 8000;
    r.full_source = true;
    r.crop = CropRect{700, 100, 450, 300};
    const auto result = render_canvas_preview(r);
    ASSERT_TRUE(result.ok()) << result.error();
    const auto picture = preview_picture(result.value());
    const Rgb centre = picture_pixel(picture, picture.width / 2, picture.height / 2);
    EXPECT_GT(centre.b, 180);
    EXPECT_LT(centre.g, 80);
    // With `full_source` set there is no falling back to the preview when the file is gone.
    r.image_path = (dir / "missing.jpg").string();
    const auto missing = render_canvas_preview(r);
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error().starts_with("Failed to open image: ")) << missing.error();
}

TEST(CanvasPreview, SourcePreviewDataUrlIsUsedWhenTheFullSizeIsGiven) {
    testing::TempDir dir;
    const RgbImage green = filled(200, 150, Rgb{20, 200, 20});
    // The path does not exist, so this request succeeds as long as the file is not opened.
    CanvasPreviewRequest r = request((dir / "missing.jpg").string(), worked_example_canvas());
    r.markers = MarkerConfig{};
    // The span points into a temporary string that lives until the end of this statement, so the
    // encoding has to happen within it.
    r.source_preview =
        std::string(kJpegPrefix) +
        base64_encode(std::span(reinterpret_cast<const uint8_t*>(jpeg_bytes(green).data()),
                                jpeg_bytes(green).size()));
    r.orig_width = 2000;
    r.orig_height = 1500;
    const auto result = render_canvas_preview(r);
    ASSERT_TRUE(result.ok()) << result.error();
    const auto picture = preview_picture(result.value());
    EXPECT_GT(picture_pixel(picture, picture.width / 2, picture.height / 2).g, 180);

    // Without origHeight the path is read instead (and here it does not exist).
    r.orig_height.reset();
    const auto from_path = render_canvas_preview(r);
    ASSERT_FALSE(from_path.ok());
    EXPECT_TRUE(from_path.error().starts_with("Failed to open image: ")) << from_path.error();

    // Restores the full size, so that the next two errors come from the data URL and not from the
    // path.
    r.orig_height = 1500;
    r.source_preview = "data:image/png;base64,not base64!";
    const auto bad = render_canvas_preview(r);
    ASSERT_FALSE(bad.ok());
    EXPECT_TRUE(bad.error().starts_with("Failed to open image: Base64 decode failed: "))
        << bad.error();
    // Five valid base64-coded bytes get past the first decoder and fail in the image decoder,
    // which gives the second error text.
    r.source_preview = base64_encode(std::span<const uint8_t>(
        reinterpret_cast<const uint8_t*>("hello"), 5));  // no prefix: decoded whole
    const auto not_image = render_canvas_preview(r);
    ASSERT_FALSE(not_image.ok());
    EXPECT_TRUE(not_image.error().starts_with("Failed to open image: Image decode failed: "));
}

TEST(CanvasPreview, MissingLogoIsLeftOutAndThePanelDiagramNeedsItsField) {
    testing::TempDir dir;
    const std::string path = write_source(dir, 1200, 800);
    CanvasPreviewRequest r = request(path, worked_example_canvas());
    const auto plain = render_canvas_preview(r);
    ASSERT_TRUE(plain.ok());
    r.logo = LogoProfile{};
    r.logo->file_path = (dir / "deleted.png").string();
    const auto with_missing_logo = render_canvas_preview(r);
    ASSERT_TRUE(with_missing_logo.ok()) << with_missing_logo.error();
    // Equal data URLs mean that a logo file that cannot be read changes no pixel and raises no
    // error.
    EXPECT_EQ(with_missing_logo->preview_data_url, plain->preview_data_url);

    // Two panels of 300 mm make up the 600 mm width. Setting them alone leaves the preview as it
    // was; the diagram appears once its field is listed, even with the label disabled.
    MultiPanelConfig panels;
    panels.panels = {{0, 300, 400}, {1, 300, 400}};
    r.multi_panel = panels;
    r.panel_index = 0;
    EXPECT_EQ(render_canvas_preview(r)->preview_data_url, plain->preview_data_url);
    r.label.fields.push_back(EdgeLabelField::PanelDiagram);  // label still disabled
    EXPECT_NE(render_canvas_preview(r)->preview_data_url, plain->preview_data_url);
}

TEST(CanvasPreview, DegenerateGeometryIsRefusedOrRenderedWithoutFault) {
    testing::TempDir dir;
    const std::string path = write_source(dir, 300, 200);
    CanvasConfig huge_margin = worked_example_canvas();
    // A margin this wide must end in an error instead of an attempt to allocate the sheet.
    huge_margin.back_margin_mm = 1e9;
    const auto refused = render_canvas_preview(request(path, huge_margin));
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error().starts_with("Preview generation failed: ")) << refused.error();
    // Both outcomes are accepted for these values: a picture, or an error with the usual prefix.
    // The point is that a zero size, a negative height, a frame deeper than the canvas or an
    // unreadable colour does not crash the renderer.
    for (auto change : std::vector<void (*)(CanvasConfig&)>{
             [](CanvasConfig& c) { c.width_mm = 0; },
             [](CanvasConfig& c) { c.height_mm = -400; },
             [](CanvasConfig& c) { c.frame_depth_mm = 5000; },
             [](CanvasConfig& c) { c.back_margin_mm = 0; },
             [](CanvasConfig& c) { c.output_dpi = 0; },
             [](CanvasConfig& c) { c.wrap_method = WrapMethod::solid_color("#zz"); },
         }) {
        CanvasConfig c = worked_example_canvas();
        change(c);
        CanvasPreviewRequest r = request(path, c);
        // Wider than any sheet here, and doubling it would pass 32 bits, so arithmetic on the
        // feather is put to the test as well.
        r.feather = 4000000000u;
        r.label.enabled = true;
        r.label.custom_text = std::string(5000, 'x');
        r.label.fields = {EdgeLabelField::CustomText};
        const auto result = render_canvas_preview(r);
        if (!result.ok()) {
            EXPECT_TRUE(result.error().starts_with("Preview generation failed: "));
        }
    }
}

// The collector is new for each call, so id 0 cannot meet an older answer.
std::string call(AppContext& ctx, const std::string& args) {
    testing::Answers answers;
    EXPECT_TRUE(dispatch(ctx, "prepare_canvas", CommandArgs::parse(args), answers.sink(0)));
    return answers.await(0);
}

TEST(PrepareCanvasCommand, RendersOnAWorkerAndRefusesBadArguments) {
    testing::TempDir dir;
    testing::FakeContext ctx;
    const std::string path = write_source(dir, 600, 400);
    const std::string config =
        R"({"widthMm":600,"heightMm":400,"frameDepthMm":25,"overlapMm":3,"backMarginMm":25,)"
        R"("wrapMethod":{"type":"averageColor"},"outputDpi":300})";
    // Null for `crop` and `feather` is accepted. The long edge of 500 changes the picture, but the
    // sizes checked below remain those of the file.
    const std::string ok = call(
        ctx, R"({"imagePath":")" + path + R"(","config":)" + config +
                 R"(,"crop":null,"feather":null,"fileName":"photo.jpg","previewLongEdge":500})");
    EXPECT_TRUE(ok.starts_with(R"(ok:{"previewDataUrl":"data:image/jpeg;base64,)"))
        << ok.substr(0, 200);
    // The start and the end of the answer are checked separately, which leaves out the long base64
    // text between them.
    EXPECT_TRUE(ok.ends_with(
        R"(,"outputWidthPx":8267,"outputHeightPx":5905,"frameDepthPx":295,"backMarginPx":295})"));
    EXPECT_EQ(call(ctx, R"({"config":)" + config + "}"),
              "error:invalid args `imagePath` for command `prepare_canvas`: command prepare_canvas "
              "missing required key imagePath");
    // The command takes crop values as unsigned, so -5 is refused and not clamped to 0. The
    // message is about the argument although `x.jpg` is no real source: arguments are read before
    // the image is opened.
    EXPECT_EQ(call(ctx, R"({"imagePath":"x.jpg","config":)" + config +
                            R"(,"crop":{"x":-5,"y":0,"width":1,"height":1}})"),
              "error:invalid args `crop` for command `prepare_canvas`: invalid value: integer "
              "`-5`, expected u32");
    EXPECT_EQ(call(ctx, R"({"imagePath":"x.jpg","config":)" + config + R"(,"fullSource":1})"),
              "error:invalid args `fullSource` for command `prepare_canvas`: invalid type: integer "
              "`1`, expected a boolean");
    // A failure while rendering arrives as the renderer's own text, without the `invalid args`
    // wording.
    const std::string missing = call(
        ctx, R"({"imagePath":")" + (dir / "nope.jpg").string() + R"(","config":)" + config + "}");
    EXPECT_TRUE(missing.starts_with("error:Failed to open image: ")) << missing;
}

}  // namespace
}  // namespace tvq

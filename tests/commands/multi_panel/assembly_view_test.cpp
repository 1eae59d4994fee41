/*
 * Checks the assembly picture, which shows the panels of a multi-panel print as tiles on a light
 * grey wall, at three levels: the faces computed from source rectangles, the rendered view, and
 * the command's JSON answer. The rendering tests build a request, call render_assembly_view,
 * decode the JPEG from the returned data URL and measure brightness at positions worked out by
 * hand. JPEG blurs edges and shifts values a little, so these measurements allow a pixel or a few
 * levels of difference. Requests with a preview and the full source size name an image file that
 * does not exist, so a pass also shows that the file was not needed.
 */
#include "commands/multi_panel/assembly_view.h"

#include <gtest/gtest.h>

#include <string>

#include "commands/image_load/previews.h"
#include "support/answers.h"
#include "support/fake_context.h"
#include "support/image_files.h"
#include "support/image_fixtures.h"
#include "support/test_images.h"
#include "utils/base64.h"

namespace tvq {
namespace {

using testing::filled;
using testing::generated;

constexpr std::string_view kJpegPrefix = "data:image/jpeg;base64,";
constexpr std::string_view kPngPrefix = "data:image/png;base64,";

// The indexes 0 and 1 tie the panels to the rectangles that the tests pass. Tests that need a
// single panel shrink the list afterwards.
MultiPanelConfig two_panels(double w = 300, double h = 200) {
    MultiPanelConfig c;
    c.panels = {{0, w, h}, {1, w, h}};
    c.layout = {PanelLayout::Kind::Horizontal, 0};
    c.gap_mm = 50;
    return c;
}

// The canvas size equals the default panel size of two_panels. Wrap method, depth and overlap are
// parameters because they decide how much of a rectangle assembly_faces cuts away.
CanvasConfig canvas_with(WrapMethod wrap, double depth, double overlap = 0) {
    CanvasConfig c;
    c.width_mm = 300;
    c.height_mm = 200;
    c.frame_depth_mm = depth;
    c.overlap_mm = overlap;
    c.back_margin_mm = 10;
    c.wrap_method = std::move(wrap);
    c.output_dpi = 300;
    return c;
}

std::string base64_of(const std::vector<uint8_t>& bytes) {
    return base64_encode(bytes);
}

// Goes through a real PNG file, which a second call with the same `dir` overwrites. The returned
// string holds the bytes itself and does not depend on the file afterwards. The check is an EXPECT
// because gtest's ASSERT macros need a function that returns void.
std::string png_data_url(const RgbImage& image, const testing::TempDir& dir) {
    const auto path = dir / "preview.png";
    EXPECT_TRUE(testing::write_png(path, to_decoded(RgbImage(image))));
    return std::string(kPngPrefix) + base64_of(testing::read_bytes(path));
}

// Takes the picture back out of the answer: prefix off, base64 to bytes, bytes to pixels. Cutting
// by the prefix length relies on the check before it, which records a failure when the answer is
// not a JPEG data URL.
testing::DecodedJpeg picture_of(const AssemblyView& view) {
    EXPECT_TRUE(std::string_view(view.preview_data_url).starts_with(kJpegPrefix));
    auto bytes = base64_decode(std::string_view(view.preview_data_url).substr(kJpegPrefix.size()));
    EXPECT_TRUE(bytes.ok());
    return testing::decode_with_turbojpeg(bytes.value());
}

// Plain mean of the three channels, without the usual weights, which is enough for the blacks,
// whites and greys drawn here. x and y must lie inside the picture.
int luma(const testing::DecodedJpeg& p, int x, int y) {
    const uint8_t* s = p.rgb.data() + (size_t(y) * p.width + x) * 3;
    return (s[0] + s[1] + s[2]) / 3;
}

// The first and last position along a line whose picture is dark.
std::pair<int, int> dark_run(const testing::DecodedJpeg& p, bool along_row, int at, int from,
                             int to) {
    // Both ends stay -1 when no position is dark. A light stretch between two dark ones does not
    // end the run, so a scan over both tiles gives the start of the first and the end of the
    // second.
    int first = -1, last = -1;
    for (int i = from; i < to; ++i) {
        const int v = along_row ? luma(p, i, at) : luma(p, at, i);
        // 100 lies well between the black of the tiles, checked below to be under 40, and the
        // wall's grey of about 230, so blur at an edge moves the result very little.
        if (v < 100) {
            if (first < 0) first = i;
            last = i;
        }
    }
    return {first, last};
}

TEST(AssemblyView, WorkedExampleOfTwoPanelsInARow) {
    // Faces (0, 300, 600 x 400) and (700, 300, 600 x 400) of a 1300 x 1000 source with a
    // 650 x 500 preview: span 1300 x 400, margins 104 and 32, wall 1508 x 464, picture
    // 1200 x 369; preview regions (0, 150, 300 x 200) and (350, 150, 300 x 200), drawn black on
    // white; tiles 477 x 318 at (83, 25) and (640, 25).
    testing::TempDir dir;
    // The preview has half the source's scale, 650 / 1300, so the second face at x 700 begins at
    // preview column 350. Columns 300 to 349 stay white, which would show in a tile whose region
    // is cut too wide.
    const RgbImage preview = generated(650, 500, [](uint32_t x, uint32_t y) {
        const bool in_rows = y >= 150 && y < 350;
        const bool dark = in_rows && (x < 300 || (x >= 350 && x < 650));
        return dark ? Rgb{0, 0, 0} : Rgb{255, 255, 255};
    });
    AssemblyViewRequest r;
    r.image_path = (dir / "missing.jpg").string();
    r.config = two_panels();
    r.rects = {{0, 0, 300, 600, 400}, {1, 700, 300, 600, 400}};
    r.canvas = canvas_with(WrapMethod::mirror(), 25);
    r.source_preview = png_data_url(preview, dir);
    // The rectangles are in pixels of the full source. These two sizes let them be scaled down to
    // the preview, and the preview is used when both are given.
    r.orig_width = 1300;
    r.orig_height = 1000;
    const auto view = render_assembly_view(r);
    ASSERT_TRUE(view.ok()) << view.error();
    // The longer side of the wall is brought to 1200: 1200 / 1508 = 0.796, so the height of 464
    // becomes 369.2 and is rounded to 369. The same factor turns the left margin of 104 into 83
    // and the face width of 600 into 477.
    EXPECT_EQ(view->width_px, 1200u);
    EXPECT_EQ(view->height_px, 369u);
    const auto picture = picture_of(view.value());
    ASSERT_TRUE(picture.ok);
    ASSERT_EQ(picture.width, 1200);
    ASSERT_EQ(picture.height, 369);

    // Each tile shows its dark region to its edges (a region off by a preview pixel would show
    // a white seam), the wall and the gap between the faces are light grey.
    const auto across = dark_run(picture, true, 184, 0, 1200);
    EXPECT_NEAR(across.first, 83, 1);
    EXPECT_NEAR(across.second, 640 + 477 - 1, 1);
    // Column 600 lies in the gap between the tiles, which spans 560 to 639, so each half of the
    // row holds one tile and the two inner edges can be found separately.
    EXPECT_NEAR(dark_run(picture, true, 184, 0, 600).second, 83 + 477 - 1, 1);
    EXPECT_NEAR(dark_run(picture, true, 184, 600, 1200).first, 640, 1);
    const auto down = dark_run(picture, false, 300, 0, 369);
    EXPECT_NEAR(down.first, 25, 1);
    EXPECT_NEAR(down.second, 25 + 318 - 1, 1);
    // Two opposite corners of each tile, four pixels inwards to stay clear of JPEG blur: 83 + 4 =
    // 87 and 25 + 4 = 29 at the top left, 559 - 4 = 555 and 342 - 4 = 338 at the bottom right.
    for (const auto& [x, y] : {std::pair{87, 29}, {555, 338}, {644, 29}, {1112, 338}})
        EXPECT_LT(luma(picture, x, y), 40) << x << "," << y;
    EXPECT_NEAR(luma(picture, 10, 10), 230, 3);
    EXPECT_NEAR(luma(picture, 600, 184), 230, 3);
}

TEST(AssemblyView, FacesAreOutlinedJustOutside) {
    // White faces on the light grey wall: the grey outline is darker than both.
    testing::TempDir dir;
    AssemblyViewRequest r;
    r.image_path = (dir / "missing.jpg").string();
    r.config = two_panels();
    r.rects = {{0, 0, 300, 600, 400}, {1, 700, 300, 600, 400}};
    r.canvas = canvas_with(WrapMethod::mirror(), 25);
    r.source_preview = png_data_url(filled(650, 500, Rgb{255, 255, 255}), dir);
    r.orig_width = 1300;
    r.orig_height = 1000;
    const auto view = render_assembly_view(r);
    ASSERT_TRUE(view.ok()) << view.error();
    const auto picture = picture_of(view.value());
    // Tiles 477 x 318 at (83, 25) and (640, 25): outlines in columns 82, 560, 639 and 1117,
    // rows 24 and 343.
    for (const auto& [x, inside] : {std::pair{82, 85}, {560, 557}, {639, 642}, {1117, 1114}}) {
        // An outline column lies one pixel outside its tile, 83 - 1 = 82 on the left and 83 + 477
        // = 560 on the right; the second value of the pair lies three pixels inside. The limit of
        // 215 is 15 below the wall's 230, so plain wall does not pass as an outline.
        EXPECT_LT(luma(picture, x, 184), 215) << x;
        EXPECT_GT(luma(picture, inside, 184), 245) << x;
    }
    EXPECT_LT(luma(picture, 300, 24), 215);
    EXPECT_LT(luma(picture, 300, 343), 215);
    EXPECT_NEAR(luma(picture, 600, 184), 230, 4);
}

TEST(AssemblyFaces, WhatWrapsOverTheFrameIsCutAwayInProportion) {
    struct Case {
        const char* name;
        WrapMethod wrap;
        double depth;
        double overlap;
        AssemblyFace face;
    };
    // With image wrap the rectangle covers the face plus the frame depth on both sides: 300 + 2 x
    // 25 = 350 mm over 700 pixels is 2 pixels per mm, so 50 pixels go on each side and 600 x 400
    // remain. The overlap of 5 mm plays no part there. With the mirror wrap it is the depth that
    // plays no part, and the overlap is cut away instead.
    const Case cases[] = {
        {"image wrap with depth", WrapMethod::image_wrap(), 25, 5, {0, 50, 300, 600, 400}},
        {"image wrap without depth", WrapMethod::image_wrap(), 0, 5, {0, 0, 250, 700, 500}},
        {"another wrap without overlap", WrapMethod::mirror(), 25, 0, {0, 0, 250, 700, 500}},
        // The overlap of 5 mm on a face of 300 x 200 mm: 700 x 5 / 310 and 500 x 5 / 210.
        {"another wrap with overlap",
         WrapMethod::mirror(),
         25,
         5,
         {0, 700.0 * 5 / 310, 250 + 500.0 * 5 / 210, 700.0 * 300 / 310, 500.0 * 200 / 210}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MultiPanelConfig config = two_panels();
        config.panels.resize(1);
        const auto faces = assembly_faces(config, {{0, 0, 250, 700, 500}},
                                          canvas_with(c.wrap, c.depth, c.overlap));
        ASSERT_EQ(faces.size(), 1u);
        // The comparison allows for rounding in the last digits, as quotients such as 3500 / 310
        // have no exact binary value.
        EXPECT_DOUBLE_EQ(faces[0].x, c.face.x);
        EXPECT_DOUBLE_EQ(faces[0].y, c.face.y);
        EXPECT_DOUBLE_EQ(faces[0].width, c.face.width);
        EXPECT_DOUBLE_EQ(faces[0].height, c.face.height);
    }
}

TEST(AssemblyFaces, EachPanelTakesTheFirstRectangleWithItsIndex) {
    MultiPanelConfig config = two_panels();
    // The indexes are out of order and do not start at 0, so a lookup by position instead of by
    // index would give other faces.
    config.panels = {{4, 300, 200}, {9, 300, 200}, {2, 300, 200}};
    const std::vector<PanelSourceRect> rects = {
        {2, 20, 0, 10, 10}, {4, 40, 0, 10, 10}, {4, 41, 0, 10, 10}, {5, 50, 0, 10, 10}};
    const auto faces = assembly_faces(config, rects, canvas_with(WrapMethod::mirror(), 25));
    ASSERT_EQ(faces.size(), 2u);  // panel 9 has none; rectangle 5 has no panel
    // A face names its panel by position in the list, not by index: 0 stands for the panel with
    // index 4. Its x of 40 and not 41 shows that the first of the two rectangles with index 4
    // wins.
    EXPECT_EQ(faces[0].panel, 0u);
    EXPECT_EQ(faces[0].x, 40);
    EXPECT_EQ(faces[1].panel, 2u);
    EXPECT_EQ(faces[1].x, 20);
}

TEST(AssemblyView, FailuresNameTheirCause) {
    testing::TempDir dir;
    const RgbImage small = filled(65, 50, Rgb{90, 90, 90});
    // A complete request. The cases each change one thing in a fresh copy of it, so an error has a
    // single cause and no change carries over to the next case.
    AssemblyViewRequest base;
    base.image_path = (dir / "missing.jpg").string();
    base.config = two_panels();
    base.rects = {{0, 0, 300, 600, 400}, {1, 700, 300, 600, 400}};
    base.canvas = canvas_with(WrapMethod::mirror(), 25);
    base.source_preview = png_data_url(small, dir);
    base.orig_width = 1300;
    base.orig_height = 1000;
    // Bytes that are no image. Their case passes them as base64 without a data URL prefix and
    // expects the image error, not the base64 one, so a bare string is accepted as well.
    const std::vector<uint8_t> hello = {'h', 'e', 'l', 'l', 'o'};
    // 5000 x 5000 = 25,000,000 pixels, above the limit of 4096 x 4096 = 16,777,216. There is no
    // pixel data behind the header, so the size in the expected message can come from nowhere
    // else.
    const auto huge = testing::jpeg_header_only(5000, 5000);

    struct Case {
        const char* name;
        std::function<void(AssemblyViewRequest&)> change;
        const char* starts_with;
    };
    const Case cases[] = {
        {"no rectangles", [](AssemblyViewRequest& r) { r.rects.clear(); }, "No panels to render"},
        {"no panels", [](AssemblyViewRequest& r) { r.config.panels.clear(); },
         "No panels to render"},
        {"no matching index",
         [](AssemblyViewRequest& r) {
             // Panels and rectangles are both present, but index 7 matches neither panel. That
             // gives a message of its own, different from the one for empty lists.
             r.rects = {{7, 0, 0, 10, 10}};
         },
         "No faces to render"},
        {"bad base64",
         [](AssemblyViewRequest& r) { r.source_preview = "data:image/png;base64,not base64!"; },
         "Base64 decode failed: "},
        {"not an image, bare base64",
         [&](AssemblyViewRequest& r) { r.source_preview = base64_of(hello); },
         "Image decode failed: "},
        {"a preview of too many pixels",
         [&](AssemblyViewRequest& r) {
             r.source_preview = std::string(kJpegPrefix) + base64_of(huge);
         },
         "Image decode failed: a preview of 5000 x 5000 pixels is larger than 16777216 pixels"},
        {"no full height: the file is read", [](AssemblyViewRequest& r) { r.orig_height.reset(); },
         "Failed to load image: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AssemblyViewRequest r = base;
        c.change(r);
        const auto view = render_assembly_view(r);
        ASSERT_FALSE(view.ok());
        EXPECT_TRUE(view.error().starts_with(c.starts_with)) << view.error();
    }
}

TEST(AssemblyView, FromTheFileTheFullSizeComesFromItsHeader) {
    // A 2600 x 2000 source, black on the left, white on the right: its 1000 x 769 preview
    // holds the rectangles at 1000 / 2600 scale, so the left half shows black alone.
    testing::TempDir dir;
    const auto path = dir / "photo.jpg";
    const RgbImage source = generated(2600, 2000, [](uint32_t x, uint32_t) {
        return x < 1300 ? Rgb{0, 0, 0} : Rgb{255, 255, 255};
    });
    ASSERT_TRUE(testing::write_bytes(path, testing::encode_jpeg(source)));
    AssemblyViewRequest r;
    r.image_path = path.string();
    r.config = two_panels();
    r.config.panels.resize(1);
    // The left half of the source, which is 500 columns of the preview. Taken unscaled, 1300
    // columns would reach across the white half too.
    r.rects = {{0, 0, 0, 1300, 2000}};
    r.canvas = canvas_with(WrapMethod::mirror(), 25);
    // A width alone does not count: without the height, both it and this string, which is no
    // image, are passed over and the file is read.
    r.source_preview = "ignored without the full size";
    r.orig_width = 100;
    const auto view = render_assembly_view(r);
    ASSERT_TRUE(view.ok()) << view.error();
    // A single face: 8 % of its span as margin on each side of each axis.
    EXPECT_EQ(view->height_px, 1200u);
    // The wall is 1300 + 2 x 104 = 1508 by 2000 + 2 x 160 = 2320. Here the height is the longer
    // side and becomes 1200, and the width becomes 1508 x 1200 / 2320 = 780.
    EXPECT_EQ(view->width_px, 780u);
    const auto picture = picture_of(view.value());
    // The tile spans columns 54 to 725.
    for (int x : {60, 390, 700}) EXPECT_LT(luma(picture, x, 600), 40) << x;
    EXPECT_NEAR(luma(picture, 20, 600), 230, 3);
}

TEST(PrepareAssemblyViewCommand, AnswersTheViewAndRefusesBadArguments) {
    testing::TempDir dir;
    testing::FakeContext ctx;
    // This preview has a tenth of the size used in the worked example, yet the answer below has
    // the same 1200 x 369 pixels: the picture's size follows the rectangles, not the preview.
    const std::string preview = png_data_url(filled(65, 50, Rgb{0, 0, 0}), dir);
    const std::string config =
        R"({"panels":[{"index":0,"widthMm":300,"heightMm":200},{"index":1,"widthMm":300,"heightMm":200}],)"
        R"("layout":{"type":"horizontal"},"gapMm":50})";
    const std::string rects =
        R"([{"index":0,"x":0,"y":300,"width":600,"height":400},{"index":1,"x":700,"y":300,"width":600,"height":400}])";
    const std::string canvas =
        R"({"widthMm":300,"heightMm":200,"frameDepthMm":25,"overlapMm":0,"backMarginMm":10,)"
        R"("wrapMethod":{"type":"mirror"},"outputDpi":300})";
    const std::string ok = testing::dispatch_and_wait(
        ctx, "prepare_assembly_view",
        R"({"imagePath":"/nonexistent.jpg","multiPanelConfig":)" + config + R"(,"panelRects":)" +
            rects + R"(,"canvasConfig":)" + canvas + R"(,"sourcePreview":")" + preview +
            R"(","origWidth":1300,"origHeight":1000})");
    EXPECT_TRUE(ok.starts_with(R"(ok:{"previewDataUrl":"data:image/jpeg;base64,)"))
        << ok.substr(0, 100);
    EXPECT_TRUE(ok.ends_with(R"(","widthPx":1200,"heightPx":369})")) << ok.substr(ok.size() - 60);

    EXPECT_EQ(testing::dispatch_and_wait(ctx, "prepare_assembly_view",
                                         R"({"imagePath":"/x.jpg","multiPanelConfig":)" + config +
                                             R"(,"panelRects":)" + rects + "}"),
              "error:invalid args `canvasConfig` for command `prepare_assembly_view`: command "
              "prepare_assembly_view missing required key canvasConfig");
    // A rectangle may also be given as a list by position, which is why four numbers are refused
    // for their count and not for being a list.
    EXPECT_EQ(testing::dispatch_and_wait(ctx, "prepare_assembly_view",
                                         R"({"imagePath":"/x.jpg","multiPanelConfig":)" + config +
                                             R"(,"panelRects":[[0,1,2,3]],"canvasConfig":)" +
                                             canvas + "}"),
              "error:invalid args `panelRects` for command `prepare_assembly_view`: invalid "
              "length 4, expected struct PanelSourceRect with 5 elements");
}

}  // namespace
}  // namespace tvq

#include "processing/collage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <mutex>

#include "support/fake_context.h"
#include "support/image_files.h"
#include "support/image_fixtures.h"
#include "utils/base64.h"

namespace tvq {
namespace {

using testing::filled;
using testing::generated;
using testing::pixel;

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kGreen{0, 255, 0};
constexpr Rgb kBlack{0, 0, 0};

// Pictures by path, handed to the drawing without files; records what was asked (the drawing
// reads several items at once).
struct FakeSources {
    std::map<std::string, RgbImage> pictures;
    std::map<std::string, ImageSize> header_sizes;
    std::vector<uint32_t> cover_edges;
    std::mutex mutex;

    CollageSourceOpener opener() {
        CollageSourceOpener o;
        o.open = [this](const std::string& path, uint32_t edge) -> std::optional<CollageSource> {
            std::lock_guard lock(mutex);
            cover_edges.push_back(edge);
            auto it = pictures.find(path);
            if (it == pictures.end()) return std::nullopt;
            CollageSource s{it->second, it->second.width, it->second.height};
            return s;
        };
        o.read_size = [this](const std::string& path) -> std::optional<ImageSize> {
            auto it = header_sizes.find(path);
            if (it != header_sizes.end()) return it->second;
            auto pic = pictures.find(path);
            if (pic == pictures.end()) return std::nullopt;
            return ImageSize{pic->second.width, pic->second.height};
        };
        return o;
    }
};

// One pixel per millimetre.
CollageArea area(double w, double h) {
    CollageArea a;
    a.width_mm = w;
    a.height_mm = h;
    a.dpi = 25.4;
    return a;
}

CollageItem frame(std::string path, double x, double y, double w, double h, uint32_t z = 0) {
    CollageItem item;
    item.id = path;
    item.image_path = std::move(path);
    item.x = x;
    item.y = y;
    item.width_mm = w;
    item.height_mm = h;
    item.z_index = z;
    item.opacity = 1;
    return item;
}

RgbImage render(FakeSources& src, const std::vector<CollageItem>& items, CollageArea a,
                std::optional<std::string> colour = "#ffffff") {
    return render_collage(items, colour, nullptr, a, src.opener());
}

// Pixels of `img` inside [x0, x1) x [y0, y1) all `c`.
::testing::AssertionResult all_of(const RgbImage& img, uint32_t x0, uint32_t y0, uint32_t x1,
                                  uint32_t y1, Rgb c) {
    for (uint32_t y = y0; y < y1; ++y) {
        for (uint32_t x = x0; x < x1; ++x) {
            if (!(pixel(img, x, y) == c)) {
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is " << int(pixel(img, x, y).r) << ","
                       << int(pixel(img, x, y).g) << "," << int(pixel(img, x, y).b);
            }
        }
    }
    return ::testing::AssertionSuccess();
}

int max_channel_difference(Rgb a, Rgb b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

TEST(CollageItems, FramesOfOnePictureReadItOnceAndEachShowsItsOwnPart) {
    // Three frames of one picture (whole, cropped, cropped elsewhere) and one of another: two
    // reads, and every frame exactly as it is drawn alone.
    FakeSources src;
    src.pictures["p"] = generated(90, 60, [](uint32_t x, uint32_t y) {
        return Rgb{uint8_t(x * 2), uint8_t(y * 3), uint8_t((x * y) % 251)};
    });
    src.pictures["q"] = filled(20, 20, kGreen);
    std::vector<CollageItem> items = {frame("p", 0, 0, 30, 20), frame("p", 35, 0, 20, 20),
                                      frame("q", 60, 0, 10, 10), frame("p", 0, 25, 40, 30)};
    items[1].crop_rect = CropRect{10, 5, 40, 40};
    items[3].crop_rect = CropRect{47, 13, 43, 31};
    const RgbImage together = render(src, items, area(80, 60));
    EXPECT_EQ(src.cover_edges.size(), 2u);
    for (const CollageItem& item : items) {
        FakeSources alone_src;
        alone_src.pictures = src.pictures;
        const RgbImage alone = render(alone_src, {item}, area(80, 60));
        for (uint32_t y = uint32_t(item.y); y < uint32_t(item.y + item.height_mm); ++y) {
            for (uint32_t x = uint32_t(item.x); x < uint32_t(item.x + item.width_mm); ++x) {
                ASSERT_EQ(pixel(together, x, y), pixel(alone, x, y))
                    << item.id << " at " << x << ", " << y;
            }
        }
    }
}

TEST(CollageColor, HexTextsReadByBytes) {
    const struct {
        const char* text;
        Rgb expected;
    } cases[] = {
        {"#abc", {230, 230, 230}},     {"abcdef", {171, 205, 239}},
        {"##abcdef", {171, 205, 239}}, {"#12zz56", {18, 230, 86}},
        {"#12345678", {18, 52, 86}},   {"#+f+f+f", {15, 15, 15}},
        {"#12", {230, 230, 230}},      {"#1234zz", {18, 52, 230}},
        {"#f+0000", {230, 0, 0}},      {"#\xc3\xa4\xc3\xa4zz", {230, 230, 230}},
        {"", {230, 230, 230}},
    };
    for (const auto& c : cases) EXPECT_EQ(collage::parse_hex_color(c.text), c.expected) << c.text;
}

TEST(RenderCollage, WithoutItemsTheBackgroundColourFillsTheCanvas) {
    FakeSources src;
    const RgbImage white = render(src, {}, area(6, 4), std::nullopt);
    ASSERT_EQ(white.width, 6u);
    ASSERT_EQ(white.height, 4u);
    EXPECT_TRUE(all_of(white, 0, 0, 6, 4, kWhite));
    EXPECT_TRUE(all_of(render(src, {}, area(6, 4), "#102030"), 0, 0, 6, 4, Rgb{16, 32, 48}));
    // A face that rounds to no pixel still gives one.
    const RgbImage dot = render(src, {}, area(0.2, 0.2));
    EXPECT_EQ(dot.width, 1u);
    EXPECT_EQ(dot.height, 1u);
}

TEST(RenderCollage, BackgroundImageCoversTheCanvas) {
    // Left half red, right half blue, twice as wide as the canvas's proportions.
    const RgbImage wide =
        generated(20, 5, [](uint32_t x, uint32_t) { return x < 10 ? kRed : kBlue; });
    const CollageSource bg{wide, 20, 5};
    FakeSources src;
    auto with = [&](double pos_x, double scale) {
        CollageArea a = area(10, 10);
        a.pos_x = pos_x;
        a.scale = scale;
        return render_collage({}, "#00ff00", &bg, a, src.opener());
    };
    // Cover-scaled to 40 x 10: position 0 shows the red half, 1 (and 2) the blue one.
    EXPECT_TRUE(all_of(with(0, 1), 0, 0, 8, 10, kRed));
    EXPECT_TRUE(all_of(with(1, 1), 2, 0, 10, 10, kBlue));
    EXPECT_EQ(testing::count_changed(with(2, 1), with(1, 1)), 0u);
    EXPECT_EQ(testing::count_changed(with(-3, 1), with(0, 1)), 0u);
    EXPECT_EQ(testing::count_changed(with(0.5, 0.5), with(0.5, 1)), 0u);

    // An image of the canvas's proportions fills it exactly, wherever its focus.
    const CollageSource same{filled(5, 5, kBlue), 5, 5};
    for (double pos : {0.0, 0.5, 1.0}) {
        CollageArea a = area(10, 10);
        a.pos_x = a.pos_y = pos;
        EXPECT_TRUE(
            all_of(render_collage({}, "#00ff00", &same, a, src.opener()), 0, 0, 10, 10, kBlue));
    }
    const auto fit = collage_background_fit(area(10, 10), 20, 5);
    EXPECT_EQ(fit.scaled_width, 40u);
    EXPECT_EQ(fit.scaled_height, 10u);
    EXPECT_EQ(fit.x0, 15u);
    EXPECT_EQ(fit.y0, 0u);
}

TEST(RenderCollage, ItemsStackByZIndexThenListOrder) {
    FakeSources src;
    src.pictures["red"] = filled(4, 4, kRed);
    src.pictures["blue"] = filled(4, 4, kBlue);
    const struct {
        uint32_t red_z, blue_z;
        bool red_first;
        Rgb overlap;
    } cases[] = {
        {5, 2, true, kRed},  {5, 2, false, kRed}, {2, 5, true, kBlue},
        {3, 3, true, kBlue}, {3, 3, false, kRed},
    };
    for (const auto& c : cases) {
        const CollageItem red = frame("red", 0, 0, 4, 4, c.red_z);
        const CollageItem blue = frame("blue", 2, 2, 4, 4, c.blue_z);
        const auto out =
            render(src, c.red_first ? std::vector{red, blue} : std::vector{blue, red}, area(8, 8));
        EXPECT_EQ(pixel(out, 3, 3), c.overlap) << c.red_z << " " << c.blue_z << " " << c.red_first;
        EXPECT_EQ(pixel(out, 0, 0), kRed);
        EXPECT_EQ(pixel(out, 5, 5), kBlue);
    }
}

TEST(RenderCollage, ItemsLeftOutWithoutPathPictureOrPixels) {
    FakeSources src;
    src.pictures["red"] = filled(4, 4, kRed);
    CollageItem no_path = frame("red", 0, 0, 4, 4);
    no_path.image_path.reset();
    no_path.source_preview = "data:image/png;base64,AAAA";
    CollageItem unreadable = frame("missing", 0, 0, 4, 4);
    CollageItem tiny = frame("red", 0, 0, 0.4, 4);
    tiny.border = CollageBorder{1, "#000000"};
    tiny.shadow = CollageShadow{"#000000", 1, 1, 1};
    for (const CollageItem& item : {no_path, unreadable, tiny}) {
        EXPECT_TRUE(all_of(render(src, {item}, area(6, 6)), 0, 0, 6, 6, kWhite)) << item.id;
    }
}

// A 4 x 2 picture with a distinct colour in every pixel.
RgbImage numbered(uint32_t w, uint32_t h) {
    return generated(w, h, [](uint32_t x, uint32_t y) {
        return Rgb{uint8_t(40 * x + 10), uint8_t(60 * y + 20), uint8_t(100)};
    });
}

TEST(RenderCollage, RotationsCopyOrTurn) {
    FakeSources src;
    src.pictures["p"] = numbered(4, 2);
    auto turned = [&](double degrees) {
        CollageItem item = frame("p", 3, 3, 4, 2);
        item.rotation = degrees;
        return render(src, {item}, area(10, 8));
    };
    const RgbImage copied = turned(0);
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 4; ++x)
            ASSERT_EQ(pixel(copied, 3 + x, 3 + y), pixel(src.pictures["p"], x, y));
    for (double same : {360.0, -360.0, 0.05, 720.0}) {
        EXPECT_EQ(testing::count_changed(turned(same), copied), 0u) << same;
    }
    // -0.05 wraps to 359.95 and takes the turning path: the top-left corner pixel falls just
    // outside the turned picture, the rest stays within one level.
    const RgbImage slight = turned(-0.05);
    EXPECT_EQ(pixel(slight, 3, 3), kWhite);
    EXPECT_LE(max_channel_difference(pixel(slight, 5, 4), pixel(copied, 5, 4)), 1);

    // A quarter turn clockwise about the centre (5, 4): canvas (x, y) samples the picture at
    // u = y - 2, v = 6 - x, so the picture's left column comes on top, its bottom row at the
    // left, and it stands 2 wide and 4 high, over the frame above and below. (Column x = 6
    // lies on the sampling edge v = 0, where rounding of cos 90 decides; it is left out.)
    const RgbImage quarter = turned(90);
    const RgbImage& p = src.pictures["p"];
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_LE(max_channel_difference(pixel(quarter, 5, 2 + i), pixel(p, i, 1)), 1) << i;
    }
    EXPECT_EQ(pixel(quarter, 3, 3), kWhite);  // strips of the frame left uncovered
    EXPECT_EQ(pixel(quarter, 4, 4), kWhite);

    // Half a turn: upside down within the frame, one column on (rows on the edge left out).
    const RgbImage upside = turned(180);
    for (uint32_t x = 0; x < 4; ++x) {
        EXPECT_LE(max_channel_difference(pixel(upside, 4 + x, 4), pixel(p, 3 - x, 1)), 1) << x;
    }
}

TEST(RenderCollage, FortyFiveDegreesLeaveTheFrameCornersAndTheShadowStaysUnturned) {
    FakeSources src;
    src.pictures["g"] = filled(10, 10, kGreen);
    CollageItem item = frame("g", 5, 5, 10, 10);
    item.rotation = 45;
    item.border = CollageBorder{1, "#ff0000"};
    const RgbImage out = render(src, {item}, area(20, 20));
    for (auto [x, y] : {std::pair{5u, 5u}, {14u, 5u}, {5u, 14u}, {14u, 14u}}) {
        EXPECT_EQ(pixel(out, x, y), kWhite) << x << "," << y;
    }
    EXPECT_EQ(pixel(out, 10, 10), kGreen);
    // The border keeps the unturned rectangle and the turned picture overhangs it.
    EXPECT_EQ(pixel(out, 4, 4), kRed);
    EXPECT_EQ(pixel(out, 15, 15), kRed);
    EXPECT_EQ(pixel(out, 10, 3), kGreen);
}

TEST(RenderCollage, OpacityBlendsTruncated) {
    FakeSources src;
    src.pictures["w"] = filled(2, 2, kWhite);
    const struct {
        double opacity;
        uint8_t value;
    } cases[] = {{1, 255}, {0.9995, 255}, {0.5, 127}, {0, 0}, {-1, 0}, {3, 255}, {0.3, 76}};
    for (const auto& c : cases) {
        CollageItem item = frame("w", 0, 0, 2, 2);
        item.opacity = c.opacity;
        const RgbImage out = render(src, {item}, area(2, 2), "#000000");
        EXPECT_EQ(pixel(out, 1, 1), (Rgb{c.value, c.value, c.value})) << c.opacity;
    }
    // Opacity 0 still draws border and shadow.
    CollageItem ghost = frame("w", 2, 2, 2, 2);
    ghost.opacity = 0;
    ghost.border = CollageBorder{1, "#ff0000"};
    const RgbImage out = render(src, {ghost}, area(6, 6), "#000000");
    EXPECT_EQ(pixel(out, 2, 2), kBlack);
    EXPECT_EQ(pixel(out, 1, 1), kRed);
}

// The shadow's mask as described, in doubles with a directly summed window.
std::vector<double> reference_mask(uint32_t w, uint32_t h, uint64_t r) {
    const uint64_t margin = 3 * r + 2, mw = w + 2 * margin, mh = h + 2 * margin;
    std::vector<double> m(mw * mh, 0.0), t(mw * mh);
    for (uint64_t k = 0; k < h; ++k)
        for (uint64_t c = 0; c < w; ++c) m[(margin + k) * mw + margin + c] = 0.4;
    auto box = [&](const std::vector<double>& in, std::vector<double>& out, bool rows) {
        const uint64_t lines = rows ? mh : mw, n = rows ? mw : mh;
        for (uint64_t l = 0; l < lines; ++l) {
            for (uint64_t i = 0; i < n; ++i) {
                double s = 0;
                for (int64_t k = int64_t(i) - int64_t(r); k <= int64_t(i + r); ++k) {
                    if (k < 0 || uint64_t(k) >= n) continue;
                    s += rows ? in[l * mw + uint64_t(k)] : in[uint64_t(k) * mw + l];
                }
                (rows ? out[l * mw + i] : out[i * mw + l]) = s / double(2 * r + 1);
            }
        }
    };
    for (int pass = 0; pass < 3; ++pass) {
        box(m, t, true);
        box(t, m, false);
    }
    return m;
}

TEST(RenderCollage, ShadowIsThreeBoxBlursOfTheFrameOutsideIt) {
    FakeSources src;
    src.pictures["g"] = filled(6, 4, kGreen);
    const struct {
        double blur, dx, dy;
        uint64_t radius;
    } cases[] = {{0, 0, 0, 1}, {5, 2, 3, 2}, {10, -4, 1, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.blur);
        CollageItem item = frame("g", 12, 12, 6, 4);
        item.shadow = CollageShadow{"#000000", c.blur, c.dx, c.dy};
        const RgbImage out = render(src, {item}, area(30, 30));
        const auto mask = reference_mask(6, 4, c.radius);
        const int64_t margin = 3 * int64_t(c.radius) + 2, mw = 6 + 2 * margin;
        for (int64_t y = 0; y < 30; ++y) {
            for (int64_t x = 0; x < 30; ++x) {
                const bool in_frame = x >= 12 && x < 18 && y >= 12 && y < 16;
                const int64_t col = x - (12 + int64_t(c.dx) - margin);
                const int64_t row = y - (12 + int64_t(c.dy) - margin);
                double m = 0;
                if (col >= 0 && row >= 0 && col < mw && row < 4 + 2 * margin)
                    m = mask[row * mw + col];
                const Rgb got = pixel(out, uint32_t(x), uint32_t(y));
                if (in_frame) {
                    ASSERT_EQ(got, kGreen);
                } else if (m < 0.004) {
                    ASSERT_EQ(got, kWhite) << x << "," << y;
                } else if (m > 0.006) {
                    const double want = 255 * (1 - m);
                    ASSERT_LE(std::abs(got.r - want), 1.0) << x << "," << y;
                    ASSERT_GE(got.r, 152);  // never darker than 0.4
                }
            }
        }
    }
}

TEST(RenderCollage, BorderSurroundsTheFrameOverItsShadow) {
    FakeSources src;
    src.pictures["g"] = filled(4, 4, kGreen);
    CollageItem item = frame("g", 4, 4, 4, 4);
    item.shadow = CollageShadow{"#000000", 2, 0, 0};
    item.border = CollageBorder{2, "#0000ff"};
    const RgbImage out = render(src, {item}, area(12, 12));
    EXPECT_TRUE(all_of(out, 4, 4, 8, 8, kGreen));
    EXPECT_TRUE(all_of(out, 2, 2, 10, 4, kBlue));
    EXPECT_TRUE(all_of(out, 2, 8, 10, 10, kBlue));
    EXPECT_TRUE(all_of(out, 2, 4, 4, 8, kBlue));
    EXPECT_TRUE(all_of(out, 8, 4, 10, 8, kBlue));
    EXPECT_LT(pixel(out, 1, 5).r, 255);  // the shadow's rim beyond the border
    for (double width : {0.0, -2.0}) {
        item.border = CollageBorder{width, "#0000ff"};
        item.shadow.reset();
        EXPECT_TRUE(all_of(render(src, {item}, area(12, 12)), 0, 0, 12, 4, kWhite));
    }
}

TEST(RenderCollage, FramesOverTheEdgeAreClipped) {
    FakeSources src;
    const RgbImage p = numbered(4, 2);
    src.pictures["p"] = p;
    auto at = [&](double x) {
        CollageItem item = frame("p", x, -1, 4, 2);
        item.border = CollageBorder{1, "#00ff00"};
        item.shadow = CollageShadow{"#000000", 1, 0, 0};
        return render(src, {item}, area(6, 3));
    };
    const RgbImage left = at(-2);
    EXPECT_EQ(pixel(left, 0, 0), pixel(p, 2, 1));
    EXPECT_EQ(pixel(left, 2, 0), kGreen);
    EXPECT_EQ(pixel(at(4), 5, 0), pixel(p, 1, 1));
    // Positions far beyond any canvas saturate instead of wrapping around onto it.
    for (double far : {-1e300, 1e300, -9.3e18, 9.3e18}) {
        EXPECT_TRUE(all_of(at(far), 0, 0, 6, 3, kWhite)) << far;
    }
}

TEST(RenderCollage, CropsCentredOrStoredAndCutToThePicture) {
    FakeSources src;
    // 8 x 2: columns coloured by their index.
    src.pictures["p"] = generated(8, 2, [](uint32_t x, uint32_t) {
        return Rgb{uint8_t(x * 30), 0, 0};
    });
    const struct {
        std::optional<CropRect> crop;
        uint32_t first_column;  // of the picture, in the frame's left pixel
    } cases[] = {
        {std::nullopt, 3},  // centred 2 x 2 of the 8 x 2 picture
        {CropRect{1, 0, 2, 2}, 1},
        {CropRect{6, 0, 100, 100}, 6},  // cut back to the picture
        {CropRect{500, 500, 2, 2}, 7},  // starts in the last column and row
    };
    for (const auto& c : cases) {
        CollageItem item = frame("p", 0, 0, 2, 2);
        item.crop_rect = c.crop;
        const RgbImage out = render(src, {item}, area(2, 2));
        EXPECT_EQ(pixel(out, 0, 0).r, c.first_column * 30) << c.first_column;
    }
}

TEST(RenderCollage, SourcePreviewIsUsedAndCropsReferToTheFullSize) {
    testing::TempDir dir;
    // The preview: 4 x 4, left half red, right half blue; the file itself is green, 40 x 40.
    const RgbImage preview =
        generated(4, 4, [](uint32_t x, uint32_t) { return x < 2 ? kRed : kBlue; });
    ASSERT_TRUE(testing::write_png(dir / "p.png", to_decoded(RgbImage(preview))));
    const auto bytes = testing::read_bytes(dir / "p.png");
    const std::string url = "data:image/png;base64," + base64_encode(bytes);

    FakeSources src;
    src.pictures["/photo.jpg"] = filled(40, 40, kGreen);
    CollageItem item = frame("/photo.jpg", 0, 0, 2, 4);
    item.source_preview = url;
    item.crop_rect = CropRect{20, 0, 20, 40};  // the right half, in full-size pixels
    EXPECT_TRUE(all_of(render(src, {item}, area(2, 4)), 0, 0, 2, 4, kBlue));

    // Without a readable header the preview's own size is the full size.
    src.header_sizes.clear();
    src.pictures.clear();
    item.crop_rect = CropRect{0, 0, 2, 4};
    EXPECT_TRUE(all_of(render(src, {item}, area(2, 4)), 0, 0, 2, 4, kRed));

    // A preview without a comma or with bad Base64 falls back to the file.
    src.pictures["/photo.jpg"] = filled(40, 40, kGreen);
    for (const char* bad : {"data:image/png;base64", "data:,!!!"}) {
        item.source_preview = bad;
        EXPECT_TRUE(all_of(render(src, {item}, area(2, 4)), 0, 0, 2, 4, kGreen)) << bad;
    }
}

TEST(RenderCollage, SourcesBeyondTheLimitAreReducedFirst) {
    FakeSources src;
    src.pictures["big"] =
        generated(3000, 2000, [](uint32_t x, uint32_t) { return x < 1500 ? kRed : kBlue; });
    CollageItem item = frame("big", 0, 0, 4, 4);
    item.crop_rect = CropRect{2000, 0, 1000, 1000};  // full-size pixels, in the blue half
    CollageArea a = area(4, 4);
    a.source_limit = 1200;
    EXPECT_TRUE(all_of(render(src, {item}, a), 0, 0, 4, 4, kBlue));
    ASSERT_EQ(src.cover_edges.size(), 1u);
    EXPECT_EQ(src.cover_edges[0], 1200u);
}

TEST(CollageRenderBytes, CountsCanvasBackgroundAndEveryItemPicture) {
    CollageArea a = area(100, 50);
    EXPECT_EQ(collage_render_bytes({}, a, std::nullopt), 100u * 50 * 3);
    EXPECT_EQ(collage_render_bytes({}, a, ImageSize{10, 10}), 100u * 50 * 3 + 100u * 100 * 3);
    CollageItem item = frame("p", 0, 0, 10, 20);
    CollageItem big = frame("p", 0, 0, 30, 20);
    EXPECT_EQ(collage_render_bytes({item, big}, a, std::nullopt),
              100u * 50 * 3 + 10u * 20 * 3 + 30u * 20 * 3);
    big.shadow = CollageShadow{"#000000", 1e12, 0, 0};
    EXPECT_GT(collage_render_bytes({item, big}, a, std::nullopt), uint64_t(1) << 60);
    // A picture whose bytes pass 64 bits counts as unreachable, after a small one as well.
    const CollageItem huge = frame("p", 0, 0, 1e12, 1e12);
    for (const auto& items : {std::vector<CollageItem>{huge}, std::vector<CollageItem>{item, huge},
                              std::vector<CollageItem>{item, huge, item}}) {
        EXPECT_EQ(collage_render_bytes(items, a, std::nullopt), UINT64_MAX) << items.size();
    }
}

}  // namespace
}  // namespace tvq

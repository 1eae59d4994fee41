/*
 * Checks how an image file becomes the small JPEGs the program shows, which travel as base64 data
 * URLs. Most tests write an image into a temporary folder, run the preview functions on its path
 * and decode the resulting URL with decode_url() to compare sizes. Between them they cover JPEG
 * sources, other formats, files that cannot be read, JPEGs that need the second decoder, and
 * thumbnails embedded in a TIFF. The last test goes through the dispatcher instead and compares
 * the answers the commands give. Expected sizes follow from two limits, 1000 pixels for a preview
 * and 200 for a thumbnail.
 */
#include "commands/image_load/previews.h"

#include <glib.h>
#include <gtest/gtest.h>

#include "codecs/image_decode.h"
#include "codecs/jpeg_load.h"
#include "commands/dispatcher.h"
#include "support/answers.h"
#include "support/exif_builder.h"
#include "support/fake_context.h"
#include "support/image_files.h"
#include "support/test_images.h"

namespace tvq {
namespace {

using testing::ExifBuilder;

// Both sides start at 0, a size no expectation in these tests asks for.
struct UrlImage {
    int width = 0;
    int height = 0;
};

// Decodes a data URL's JPEG and answers its size.
UrlImage decode_url(const std::string& url) {
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has to
    // return one.
    const std::string prefix = "data:image/jpeg;base64,";
    EXPECT_EQ(url.rfind(prefix, 0), 0u);
    gsize n = 0;
    // GLib allocates the decoded buffer, so g_free has to release it. The length comes back
    // through n, since JPEG data may hold zero bytes and cannot be measured as a string.
    std::unique_ptr<guchar, decltype(&g_free)> bytes(
        g_base64_decode(url.c_str() + prefix.size(), &n), &g_free);
    const auto jpeg = testing::decode_with_turbojpeg(bytes.get(), n);
    EXPECT_TRUE(jpeg.ok);
    return {jpeg.width, jpeg.height};
}

// The divisor is the largest of 1, 2, 4 and 8 that still leaves the edge, rounded up, at the
// target or above. For 1000, an edge of 7993 gives 7993 / 8 = 999.1, rounded up to 1000, so 8 is
// allowed; 7992 / 8 is exactly 999, one short, so the answer drops to 4. An edge already below the
// target, such as 10, gets 1.
TEST(JpegScaleDenominator, ThresholdsForBothTargets) {
    struct Case {
        uint32_t edge, target;
        int d;
    };
    for (const Case& c :
         {Case{7993, 1000, 8}, Case{7992, 1000, 4}, Case{3997, 1000, 4}, Case{3996, 1000, 2},
          Case{1999, 1000, 2}, Case{1998, 1000, 1}, Case{1593, 200, 8}, Case{1592, 200, 4},
          Case{797, 200, 4}, Case{796, 200, 2}, Case{399, 200, 2}, Case{398, 200, 1},
          Case{6000, 1000, 4}, Case{6000, 200, 8}, Case{10, 1000, 1}}) {
        EXPECT_EQ(jpeg_scale_denominator(c.edge, c.target), c.d) << c.edge << " for " << c.target;
    }
}

TEST(Previews, JpegSourcesAreDecodedScaledThenReduced) {
    testing::TempDir dir;
    // The longer side is brought down to the limit and the other follows, rounded: 3000 x 2000
    // gives 2000 * 1000 / 3000 = 666.7, so 667. 1999 and 1998 sit on either side of the step from
    // divisor 2 to 1; at 1998 the height is 500.5, which becomes 501. 800 x 600 fits already and
    // is not enlarged.
    struct Case {
        uint32_t w, h;
        uint32_t preview_w, preview_h;
        int thumb_w, thumb_h;
    };
    for (const Case& c :
         {Case{3000, 2000, 1000, 667, 200, 133}, Case{1999, 1000, 1000, 500, 200, 100},
          Case{1998, 1000, 1000, 501, 200, 100}, Case{800, 600, 800, 600, 200, 150},
          Case{1000, 1000, 1000, 1000, 200, 200}}) {
        // The upper-case extension has to be accepted too. The same path is written again for the
        // next size, so a result remembered by path would fail here.
        const auto path = dir / "photo.JPG";
        ASSERT_TRUE(testing::write_bytes(
            path, testing::encode_jpeg(testing::gradient_image(c.w, c.h), 80, true)));
        auto preview = load_preview_image(path.string());
        ASSERT_TRUE(preview.ok()) << preview.error();
        EXPECT_EQ(preview->width, c.preview_w) << c.w;
        EXPECT_EQ(preview->height, c.preview_h) << c.w;
        EXPECT_EQ(preview->layout, PixelLayout::Rgb8);

        // One call returns the thumbnail first and the preview second; swapping them would fail
        // the widths below.
        auto both = make_thumbnail_and_preview(path.string());
        ASSERT_TRUE(both.ok()) << both.error();
        const UrlImage thumb = decode_url(both->first), source = decode_url(both->second);
        EXPECT_EQ(thumb.width, c.thumb_w) << c.w;
        EXPECT_EQ(thumb.height, c.thumb_h) << c.w;
        EXPECT_EQ(source.width, int(c.preview_w));
        auto film = make_filmstrip_thumbnail(path.string());
        ASSERT_TRUE(film.ok()) << film.error();
        EXPECT_EQ(decode_url(*film).width, c.thumb_w);
        EXPECT_EQ(decode_url(*film).height, c.thumb_h);
    }
}

TEST(Previews, OtherFormatsKeepTheirLayoutUntilReduced) {
    testing::TempDir dir;
    // 300 x 120 is under the preview limit, so layout and samples must come through untouched,
    // alpha included. The data URL made from it is still a JPEG, which decode_url() checks.
    DecodedImage rgba = testing::patterned(300, 120, PixelLayout::Rgba8);
    ASSERT_TRUE(testing::write_png(dir / "clear.png", rgba));
    auto preview = load_preview_image((dir / "clear.png").string());
    ASSERT_TRUE(preview.ok()) << preview.error();
    EXPECT_EQ(preview->layout, PixelLayout::Rgba8);
    EXPECT_TRUE(preview->samples == rgba.samples);
    auto url = make_source_preview((dir / "clear.png").string());
    ASSERT_TRUE(url.ok()) << url.error();
    EXPECT_EQ(decode_url(*url).width, 300);

    // 1200 wide is over the limit, so this one is reduced, and that step also turns 16-bit samples
    // into 8-bit ones. The height becomes 300 * 1000 / 1200 = 250.
    ASSERT_TRUE(
        testing::write_tiff(dir / "big.tiff", testing::patterned(1200, 300, PixelLayout::Rgb16)));
    auto reduced = load_preview_image((dir / "big.tiff").string());
    ASSERT_TRUE(reduced.ok()) << reduced.error();
    EXPECT_EQ(reduced->layout, PixelLayout::Rgb8);
    EXPECT_EQ(reduced->width, 1000u);
    EXPECT_EQ(reduced->height, 250u);
}

TEST(Previews, FailuresCarryTheDecodersText) {
    testing::TempDir dir;
    // The same valid PNG content under three names, so the failures below come from the name and
    // not from damaged data.
    ASSERT_TRUE(testing::write_png(dir / "photo.jpg", testing::patterned(8, 8, PixelLayout::Rgb8)));
    ASSERT_TRUE(testing::write_png(dir / "photo.gif", testing::patterned(8, 8, PixelLayout::Rgb8)));
    ASSERT_TRUE(testing::write_png(dir / "photo", testing::patterned(8, 8, PixelLayout::Rgb8)));
    // A PNG named .jpg: TurboJPEG refuses it and so does the codec branch, as in the export.
    for (auto* make : {+[](std::string_view p) { return make_source_preview(p); },
                       +[](std::string_view p) { return make_filmstrip_thumbnail(p); }}) {
        const auto jpg = make((dir / "photo.jpg").string());
        ASSERT_FALSE(jpg.ok());
        // Searching backwards from position 0 can match only at the start, so this is a test for
        // the prefix. The rest of the text is the decoder's and is checked only for the word JPEG.
        EXPECT_EQ(jpg.error().rfind("Failed to read image: ", 0), 0u);
        EXPECT_NE(jpg.error().find("JPEG"), std::string::npos) << jpg.error();
        EXPECT_EQ(
            make((dir / "photo.gif").string()).error(),
            "Failed to read image: The file extension .gif was not recognized as an image format");
        EXPECT_EQ(make((dir / "photo").string()).error(),
                  "Failed to read image: The image format could not be determined");
        EXPECT_EQ(make((dir / "none.png").string()).error(),
                  "Failed to read image: No such file or directory (os error 2)");
    }
    EXPECT_FALSE(make_thumbnail_and_preview((dir / "photo.jpg").string()).ok());
}

TEST(Previews, WhatTurboJpegRefusesButTheExportPrintsIsShownFromTheCodecBranch) {
    testing::TempDir dir;
    const uint8_t ink[4] = {30, 160, 220, 250};
    std::vector<uint8_t> truncated = testing::encode_jpeg(testing::gradient_image(400, 300), 90);
    // Cutting the tail keeps the headers, so the size stays readable while the picture data ends
    // early.
    truncated.resize(truncated.size() * 7 / 10);  // the codec fills in the rest, with a warning
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"cmyk.jpg", testing::encode_cmyk_jpeg(64, 48, ink)},
        {"cut.jpeg", truncated},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (dir / c.name).string();
        ASSERT_TRUE(testing::write_bytes(path, c.bytes));
        // Guards the premise: if jpeg_load() accepted the file, the checks below would pass
        // without the fallback ever being used.
        ASSERT_FALSE(jpeg_load(c.bytes).ok()) << "TurboJPEG reads it after all";
        auto printed = open_full_image(path);  // what the export decodes
        ASSERT_TRUE(printed.ok()) << printed.error();

        // Both pictures are under 1000 pixels, so nothing is reduced and the samples can be
        // compared byte for byte with the full decode.
        auto preview = load_preview_image(path);
        ASSERT_TRUE(preview.ok()) << preview.error();
        EXPECT_EQ(preview->width, printed->width);
        EXPECT_EQ(preview->height, printed->height);
        EXPECT_EQ(preview->samples, printed->samples) << "the preview shows what prints";

        auto both = make_thumbnail_and_preview(path);
        ASSERT_TRUE(both.ok()) << both.error();
        EXPECT_EQ(decode_url(both->second).width, int(printed->width));
        EXPECT_TRUE(make_source_preview(path).ok());
        auto film = make_filmstrip_thumbnail(path);
        ASSERT_TRUE(film.ok()) << film.error();
        // The CMYK picture is 64 wide and stays 64; the cut one is 400 wide and comes down to 200.
        EXPECT_EQ(decode_url(*film).width, std::min(200, int(printed->width)));
    }
}

// An uncompressed 8 x 6 RGB TIFF written by hand, with `thumbnail` after its pixels and a
// second directory giving its offset and `length` (which may lie).
std::vector<uint8_t> tiff_with_thumbnail(const std::vector<uint8_t>& thumbnail, int64_t length) {
    ExifBuilder b;
    std::vector<uint8_t> pixels(8 * 6 * 3, 90);
    std::vector<uint8_t> trailer = pixels;
    trailer.insert(trailer.end(), thumbnail.begin(), thumbnail.end());
    // `at` is the file offset of the trailer, where the pixels start. The thumbnail follows them,
    // so its offset is at + 144, with 8 * 6 * 3 = 144 bytes of pixels.
    auto build = [&](uint32_t at) {
        // Three 16-bit values of 8, one per channel. Repeating the two bytes the builder made
        // keeps its byte order.
        std::vector<uint8_t> bps = b.u16(8);
        for (int i = 0; i < 2; ++i) bps.insert(bps.end(), {bps[0], bps[1]});
        return b.build(
            {b.short_value(256, 8),
             b.short_value(257, 6),
             {258, 3, 3, bps},
             b.short_value(259, 1),
             b.short_value(262, 2),
             b.long_value(273, at),
             b.short_value(277, 3),
             b.short_value(278, 6),
             b.long_value(279, uint32_t(pixels.size()))},
            {},
            {b.long_value(513, at + uint32_t(pixels.size())), b.long_value(514, uint32_t(length))},
            trailer);
    };
    // The trailer's offset is known only once the file has been laid out, so the first build
    // measures and the second writes the real offset. Both passes have the same entries, so the
    // layout does not move.
    build(0);
    return build(uint32_t(b.trailer_offset()));
}

// The width tells which picture was used: 16 for the embedded thumbnail, 8 for the TIFF's own
// pixels. A length of zero, one of 1'000'001, or one reaching a single byte past the data must
// fall back to the pixels instead of failing.
TEST(FilmstripThumbnail, UsesATiffsEmbeddedThumbnailWhenUsable) {
    testing::TempDir dir;
    const auto thumb = testing::encode_jpeg(testing::gradient_image(16, 12));
    struct Case {
        const char* name;
        int64_t length;
        int expected_width;
    };
    for (const Case& c :
         {Case{"good.tif", int64_t(thumb.size()), 16}, Case{"zero.tif", 0, 8},
          Case{"huge.tif", 1'000'001, 8}, Case{"past.tif", int64_t(thumb.size()) + 1, 8}}) {
        ASSERT_TRUE(testing::write_bytes(dir / c.name, tiff_with_thumbnail(thumb, c.length)));
        auto url = make_filmstrip_thumbnail((dir / c.name).string());
        ASSERT_TRUE(url.ok()) << c.name << ": " << url.error();
        EXPECT_EQ(decode_url(*url).width, c.expected_width) << c.name;
    }
}

TEST(PreviewCommands, AnswerTheirDataUrlsOnAWorker) {
    testing::TempDir dir;
    testing::FakeContext ctx;
    const auto path = dir / "photo.jpeg";
    ASSERT_TRUE(
        testing::write_bytes(path, testing::encode_jpeg(testing::gradient_image(400, 300))));
    const std::string args = nlohmann::json({{"path", path.string()}}).dump();
    struct Case {
        const char* name;
        std::vector<std::string> keys;
        int first_width;
    };
    const Case cases[] = {{"generate_thumbnail", {"thumbnailDataUrl", "sourcePreviewDataUrl"}, 200},
                          {"generate_source_preview", {"sourcePreviewDataUrl"}, 400},
                          {"generate_filmstrip_thumbnail", {"thumbnailDataUrl"}, 200}};
    // Answers are filed by number, as workers may finish in any order. Even numbers hold the good
    // call and odd ones the call without a path, and the second loop counts through them in the
    // same order.
    testing::Answers answers;
    int call = 0;
    for (const auto& c : cases) {
        ASSERT_TRUE(dispatch(ctx, c.name, CommandArgs::parse(args), answers.sink(call++)));
        ASSERT_TRUE(dispatch(ctx, c.name, CommandArgs::parse("{}"), answers.sink(call++)));
    }
    ASSERT_TRUE(answers.wait_for(size_t(call)));
    call = 0;
    for (const auto& c : cases) {
        const auto ok = answers.of(call++);
        ASSERT_EQ(ok.size(), 1u);
        ASSERT_EQ(ok[0].rfind("ok:", 0), 0u) << ok[0];
        // An ordered parse keeps the keys as they were sent. The plain json type sorts them, which
        // would put sourcePreviewDataUrl before thumbnailDataUrl and hide the real order.
        const auto result = nlohmann::ordered_json::parse(ok[0].substr(3));
        std::vector<std::string> keys;
        for (const auto& item : result.items()) keys.push_back(item.key());
        EXPECT_EQ(keys, c.keys) << c.name;
        EXPECT_EQ(decode_url(result.begin().value()).width, c.first_width);
        EXPECT_EQ(answers.of(call++),
                  std::vector<std::string>{"error:invalid args `path` for command `" +
                                           std::string(c.name) + "`: command " + c.name +
                                           " missing required key path"});
    }
}

}  // namespace
}  // namespace tvq

/*
 * Checks what is reported about a picture before it is edited: size, resolution, colour space,
 * order fields and the texts of failures. The inputs are small images encoded in memory, given
 * chosen JFIF, EXIF or comment data, written to a temporary folder and read back by path. The
 * extension decides whether a file is accepted and how its format is labelled, while the pixel
 * size comes from the content. The whole JSON answer is compared as one string, so adding,
 * renaming or reordering a key fails a test.
 */
#include "commands/image_load/image_info.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cmath>

#include "support/exif_builder.h"
#include "support/fake_context.h"
#include "support/image_files.h"
#include "support/test_images.h"

namespace tvq {
namespace {

using testing::ExifBuilder;

// A JPEG whose JFIF header says `units` with densities x, y.
std::vector<uint8_t> jpeg_with_jfif(uint8_t units, uint16_t x, uint16_t y) {
    auto jpeg = testing::encode_jpeg(testing::gradient_image(24, 16));
    EXPECT_EQ(jpeg[3], 0xE0);  // TurboJPEG writes JFIF first
    // The offsets count from the start of the file: 2 bytes start marker, 2 bytes segment marker,
    // 2 bytes length, 5 bytes "JFIF" with its zero and 2 bytes version put the unit at 13. The
    // densities follow with the high byte first. Unit 0 means no unit, 1 dots per inch and 2 dots
    // per centimetre.
    jpeg[13] = units;
    jpeg[14] = uint8_t(x >> 8), jpeg[15] = uint8_t(x);
    jpeg[16] = uint8_t(y >> 8), jpeg[17] = uint8_t(y);
    return jpeg;
}

// EXIF tags 282 and 283 hold the densities and 296 the unit, 2 for inches and 3 for centimetres. A
// complete EXIF pair is used first: 118 per cm becomes 118 x 2.54 = 299.72 dpi. If only the
// horizontal value is there, a JFIF density with a real unit replaces it; without one the 72 stays
// and the other axis is 0. JFIF alone counts only with a unit: 100 and 50 per cm give 254 and 127.
TEST(ReadImageInfo, ResolutionFromExifThenJfif) {
    testing::TempDir dir;
    ExifBuilder b;
    const double nan = std::nan("");
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        double x, y;
    };
    const Case cases[] = {
        {"inch.jpg",
         testing::jpeg_with_exif(
             jpeg_with_jfif(0, 1, 1),
             b.build({b.rational(282, 300, 1), b.rational(283, 300, 1), b.short_value(296, 2)})),
         300, 300},
        {"cm.jpg",
         testing::jpeg_with_exif(
             jpeg_with_jfif(0, 1, 1),
             b.build({b.rational(282, 118, 1), b.rational(283, 118, 1), b.short_value(296, 3)})),
         118 * 2.54, 118 * 2.54},
        {"x-only.jpg",
         testing::jpeg_with_exif(jpeg_with_jfif(1, 300, 300), b.build({b.rational(282, 72, 1)})),
         300, 300},
        {"x-only-units0.jpg",
         testing::jpeg_with_exif(jpeg_with_jfif(0, 300, 300), b.build({b.rational(282, 72, 1)})),
         72, 0},
        {"jfif-cm.jpg", jpeg_with_jfif(2, 100, 50), 254, 127},
        {"jfif-units0.jpg", jpeg_with_jfif(0, 300, 300), 0, 0},
        {"zero-den.jpg",
         testing::jpeg_with_exif(jpeg_with_jfif(0, 1, 1),
                                 b.build({b.rational(282, 0, 0), b.rational(283, 300, 1)})),
         nan, 300},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(testing::write_bytes(dir / c.name, c.bytes));
        auto info = read_image_info((dir / c.name).string());
        ASSERT_TRUE(info.ok()) << c.name << ": " << info.error();
        // The rational 0/0 ends as NaN, which is unequal even to itself, so it needs a check of
        // its own. JSON has no NaN, and the answer must carry null instead.
        if (std::isnan(c.x)) {
            EXPECT_TRUE(std::isnan(info->dpi_x)) << c.name;
            EXPECT_NE(json::to_compact(*info).find("\"dpiX\":null"), std::string::npos);
        } else {
            EXPECT_DOUBLE_EQ(info->dpi_x, c.x) << c.name;
        }
        EXPECT_DOUBLE_EQ(info->dpi_y, c.y) << c.name;
        EXPECT_EQ(info->width, 24u);
    }
}

TEST(ReadImageInfo, AnswersEveryKeyInOrder) {
    testing::TempDir dir;
    ExifBuilder b;
    // Tag 40961 is the EXIF colour space: 65535 stands for uncalibrated and 1, used further down,
    // for sRGB.
    const auto jpeg = testing::jpeg_with_exif(testing::encode_jpeg(testing::gradient_image(30, 20)),
                                              b.build({}, {b.short_value(40961, 65535)}));
    // The order fields in this answer come from the file name alone: the order number is put in
    // capitals, the 30x40 centimetres become 300 and 400 mm, and the customer, which a name cannot
    // hold, is null.
    const auto path = dir / "pzr-2024-ab12-pos3-30x40-1.JPG";
    ASSERT_TRUE(testing::write_bytes(path, jpeg));
    auto info = read_image_info(path.string());
    ASSERT_TRUE(info.ok()) << info.error();
    EXPECT_EQ(
        json::to_compact(*info),
        "{\"path\":" + nlohmann::json(path.string()).dump() +
            ",\"width\":30,\"height\":20,\"dpiX\":0.0,\"dpiY\":0.0,\"colorSpace\":\"Uncalibrated\","
            "\"iccProfileName\":\"Uncalibrated\",\"bitDepth\":8,\"fileSizeBytes\":" +
            std::to_string(jpeg.size()) +
            ",\"format\":\"JPEG\",\"fileName\":\"pzr-2024-ab12-pos3-30x40-1.JPG\","
            "\"thumbnailDataUrl\":\"\",\"collageMakerOrder\":\"PZR-2024-AB12\","
            "\"collageMakerItem\":\"3\",\"collageMakerCustomer\":null,"
            "\"collageMakerWidth\":300,\"collageMakerHeight\":400}");

    // This name has no order in it, so the customer and the size must come from the JPEG comment
    // (marker 0xFE).
    const auto srgb = dir / "srgb.jpeg";
    ASSERT_TRUE(testing::write_bytes(
        srgb, testing::jpeg_with_segment(
                  testing::jpeg_with_exif(testing::encode_jpeg(testing::gradient_image(8, 8)),
                                          b.build({}, {b.short_value(40961, 1)})),
                  0xFE, "order=5|item=6|customer=K|size=100x200")));
    info = read_image_info(srgb.string());
    ASSERT_TRUE(info.ok());
    EXPECT_EQ(info->color_space, "sRGB");
    EXPECT_EQ(info->icc_profile_name, "sRGB IEC61966-2.1");
    EXPECT_EQ(info->collage_maker_customer, "K");
    EXPECT_EQ(info->collage_maker_width, 100u);
}

TEST(ReadImageInfo, FormatsAndFailures) {
    testing::TempDir dir;
    ASSERT_TRUE(
        testing::write_png(dir / "photo.jpg", testing::patterned(9, 7, PixelLayout::Rgba8)));
    ASSERT_TRUE(
        testing::write_tiff(dir / "deep.tif", testing::patterned(5, 3, PixelLayout::Rgb16)));
    ASSERT_TRUE(testing::write_webp(dir / "w.WEBP", testing::patterned(6, 2, PixelLayout::Rgb8)));
    // These files exist on disk, so reading them gets past the "File not found" answer and reaches
    // the check of the extension or, for bad.png, the decoder.
    for (const char* name : {"photo", "photo.gif", ".jpg", "bad.png"}) {
        ASSERT_TRUE(testing::write_bytes(dir / name, std::string("not an image")));
    }

    auto png = read_image_info((dir / "photo.jpg").string());
    ASSERT_TRUE(png.ok()) << png.error();
    EXPECT_EQ(png->format, "JPEG");  // the label follows the name, the size the content
    EXPECT_EQ(png->width, 9u);
    EXPECT_EQ(png->color_space, "sRGB (assumed)");
    EXPECT_EQ(png->icc_profile_name, std::nullopt);

    auto tiff = read_image_info((dir / "deep.tif").string());
    ASSERT_TRUE(tiff.ok()) << tiff.error();
    EXPECT_EQ(tiff->format, "TIFF");
    EXPECT_EQ(tiff->bit_depth, 8u);
    EXPECT_EQ(tiff->dpi_x, 0.0);
    EXPECT_EQ(tiff->height, 3u);

    auto webp = read_image_info((dir / "w.WEBP").string());
    ASSERT_TRUE(webp.ok()) << webp.error();
    EXPECT_EQ(webp->format, "WebP");
    EXPECT_EQ(webp->width, 6u);

    const std::string missing = (dir / "gone.jpg").string();
    EXPECT_EQ(read_image_info(missing).error(), "File not found: " + missing);
    EXPECT_EQ(read_image_info((dir / "photo").string()).error(),
              "Unsupported format: . Supported: JPEG, PNG, TIFF, WebP, HEIC");
    EXPECT_EQ(read_image_info((dir / ".jpg").string()).error(),
              "Unsupported format: . Supported: JPEG, PNG, TIFF, WebP, HEIC");
    EXPECT_EQ(read_image_info((dir / "photo.gif").string()).error(),
              "Unsupported format: gif. Supported: JPEG, PNG, TIFF, WebP, HEIC");
    // The path and the extension are repeated escaped, and a long path cut.
    EXPECT_EQ(read_image_info((dir / "gone\n\x1b[2J.jpg").string()).error(),
              "File not found: " + (dir / "gone").string() + "\\n\\u{1b}[2J.jpg");
    // Each name is about 150 characters long, below the usual limit of 255 for a single name,
    // while the path as a whole exceeds the 200 characters that are kept before the ellipsis.
    const std::string deep =
        (dir / std::string(150, 'a') / (std::string(150, 'b') + ".jpg")).string();
    const std::string cut = read_image_info(deep).error();
    EXPECT_EQ(cut, "File not found: " + deep.substr(0, 200) + "\u2026");
    // The extension here is "g", a tab and "if"; the tab must come back as a visible \t.
    ASSERT_TRUE(testing::write_bytes(dir / "photo.g\tif", std::string("GIF89a")));
    EXPECT_EQ(read_image_info((dir / "photo.g\tif").string()).error(),
              "Unsupported format: g\\tif. Supported: JPEG, PNG, TIFF, WebP, HEIC");
    const auto bad = read_image_info((dir / "bad.png").string());
    ASSERT_FALSE(bad.ok());
    // Only the prefix is compared, as the rest is the reason why the content could not be read.
    EXPECT_EQ(bad.error().rfind("Failed to read image: ", 0), 0u) << bad.error();
}

// Either "sRGB" or "IEC61966" in the profile name is enough. The match is case-sensitive, so
// "srgb" comes back as it is, like other names.
TEST(ColorSpaceLabel, NamesSrgbByEitherText) {
    EXPECT_EQ(color_space_label("sRGB IEC61966-2.1"), "sRGB");
    EXPECT_EQ(color_space_label("IEC61966"), "sRGB");
    EXPECT_EQ(color_space_label("srgb"), "srgb");
    EXPECT_EQ(color_space_label("Uncalibrated"), "Uncalibrated");
}

}  // namespace
}  // namespace tvq

/*
 * Covers the three places an order can be read from: a text of key=value fields, the file name,
 * and the comment or EXIF texts inside a picture. The two parsers are tested on strings alone; the
 * last test then writes JPEG files and checks which text is consulted first. Input that does not
 * fit gives an empty optional and no error.
 */
#include "commands/image_load/order_metadata.h"

#include <gtest/gtest.h>

#include "support/exif_builder.h"
#include "support/fake_context.h"
#include "support/image_files.h"
#include "support/test_images.h"

namespace tvq {
namespace {

using testing::ExifBuilder;

// Fields are split at "|" and trimmed, and all four keys must be present, though the customer may
// be empty. A later valid field replaces an earlier one, so order=9 wins over order=1, whereas the
// malformed size=600x400x2 leaves the earlier 5x6 in place.
TEST(OrderFields, ReadsTheFourKeys) {
    struct Case {
        const char* text;
        std::optional<OrderInfo> expected;
    };
    // Sizes must fit 32 bits without a sign of minus: 4294967296 is one more than the largest
    // value and drops the whole order, while a plus sign is accepted.
    const Case cases[] = {
        {"order=1|item=2|customer=K77|size=500x700", OrderInfo{"1", "2", "K77", 500, 700}},
        {" order= 20931 | item=2|customer=|size= 600 x 400 ",
         OrderInfo{"20931", "2", "", 600, 400}},
        {"order=1|item=2|customer=K|size=+6x+7|order=9", OrderInfo{"9", "2", "K", 6, 7}},
        {"order=1|item=2|customer=K|size=5x6|size=600x400x2", OrderInfo{"1", "2", "K", 5, 6}},
        {"order=1|item=2|size=500x700", std::nullopt},               // no customer
        {"order=1|item=2|customer=K|Size=600x400", std::nullopt},    // keys are case-sensitive
        {"order=1|item=2|customer=K|size=600x400x2", std::nullopt},  // 400x2 is no number
        {"order=1|item=2|customer=K|size=600x-4", std::nullopt},
        {"order=1|item=2|customer=K|size=4294967296x1", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_order_fields(c.text), c.expected) << c.text;
}

// The name is split at dashes into a prefix, a four-digit year, a code, a position and then a size
// in centimetres, which is stored in millimetres: 30x40 becomes 300 x 400. Parts before the size
// that do not look like one are passed over, as the "x" in "x-5x500". Sides of 5 and 500 are
// accepted, 3 and 600 are not. The last part, which carries the extension, is never taken as the
// size.
TEST(OrderFileName, FollowsThePartRules) {
    struct Case {
        const char* name;
        std::optional<OrderInfo> expected;
    };
    const Case cases[] = {
        {"pzr-2024-AB12-pos3-30x40-1.jpg", OrderInfo{"PZR-2024-AB12", "3", std::nullopt, 300, 400}},
        {"PZR-2024-ab12-POS3-30x40-1.JPG", OrderInfo{"PZR-2024-AB12", "3", std::nullopt, 300, 400}},
        {"pzr-2024-ab12-pos3-x-5x500-2.png",
         OrderInfo{"PZR-2024-AB12", "3", std::nullopt, 50, 5000}},
        {"pzr-2024-ab12-pos3-30x40.jpg", std::nullopt},  // the last part is 30x40.jpg
        {"pzr-2024-ab12-pos3-3x40-1.jpg", std::nullopt},
        {"pzr-2024-ab12-pos3-600x40-1.jpg", std::nullopt},
        {"pzr-2024-ab12-pos3-600x40-30x40-1.jpg", std::nullopt},  // no later part is tried
        {"pzr-24-ab12-pos3-30x40-1.jpg", std::nullopt},
        {"pzr-2024-ab_12-pos3-30x40-1.jpg", std::nullopt},
        {"pzr-2024-ab12-p3-30x40-1.jpg", std::nullopt},
        {"pzr-2024-ab12-pos-30x40-1.jpg", std::nullopt},
        {"pzr-2024--pos3-30x40-1.jpg", std::nullopt},
        {"pzr-2024-ab12-pos3", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_order_file_name(c.name), c.expected) << c.name;
}

// The sources are tried in a fixed order: the first JPEG comment, then the EXIF UserComment (tag
// 37510), then the image description (tag 270).
TEST(OrderMetadata, ReadsTheFirstCommentThenTheExifTexts) {
    testing::TempDir dir;
    const auto jpeg = testing::encode_jpeg(testing::gradient_image(16, 16));
    ExifBuilder b;
    const std::string fields = "order=7|item=1|customer=C|size=300x200";
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::optional<OrderInfo> expected;
    };
    const OrderInfo seven{"7", "1", "C", 300, 200};
    // A UserComment starts with 8 bytes naming its character set. ASCII and all zeros are read,
    // JIS is not. The strings are built with an explicit length because they contain zero bytes,
    // at which a plain literal would end. Quotes and spaces around a description are removed
    // before parsing, and so are zeros after a comment.
    const Case cases[] = {
        {"comment.jpg", testing::jpeg_with_segment(jpeg, 0xFE, fields), seven},
        // Only the first comment is examined.
        {"second.jpg",
         testing::jpeg_with_segment(testing::jpeg_with_segment(jpeg, 0xFE, fields), 0xFE,
                                    "nothing"),
         std::nullopt},
        {"ascii.jpg",
         testing::jpeg_with_exif(
             jpeg,
             b.build({}, {ExifBuilder::undefined(37510, std::string("ASCII\0\0\0", 8) + fields)})),
         seven},
        {"jis.jpg",
         testing::jpeg_with_exif(
             jpeg, b.build({}, {ExifBuilder::undefined(37510,
                                                       std::string("JIS\0\0\0\0\0", 8) + fields)})),
         std::nullopt},
        {"quoted.jpg",
         testing::jpeg_with_exif(jpeg, b.build({ExifBuilder::ascii(270, "  \"" + fields + "\" ")})),
         seven},
        // The UserComment wins over the description; a comment that does not parse ends the
        // comment scan but not the EXIF pass.
        {"both.jpg",
         testing::jpeg_with_segment(
             testing::jpeg_with_exif(
                 jpeg, b.build({ExifBuilder::ascii(270, "order=8|item=1|customer=C|size=1x1")},
                               {ExifBuilder::undefined(
                                   37510, std::string(8, '\0') + fields + std::string(3, '\0'))})),
             0xFE, "not an order"),
         seven},
        {"plain.jpg", jpeg, std::nullopt},
        {"truncated.jpg", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 5), std::nullopt},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(testing::write_bytes(dir / c.name, c.bytes));
        EXPECT_EQ(read_order_metadata((dir / c.name).string()), c.expected) << c.name;
    }
    // A missing file counts as a picture without an order, just like the one cut off after 5
    // bytes.
    EXPECT_EQ(read_order_metadata((dir / "missing.jpg").string()), std::nullopt);
}

}  // namespace
}  // namespace tvq

/*
 * Tests jpeg_encode_baseline: its output must be a baseline file that TurboJPEG decodes to nearly
 * the same picture, and unusable qualities or widths must give an error. is_baseline walks the
 * segments itself, so the frame type is checked without a decoder.
 */
#include "codecs/jpeg_save.h"

#include <gtest/gtest.h>

#include "support/test_images.h"

namespace tvq {
namespace {

// True when the stream's frame header is baseline (SOF0).
bool is_baseline(const std::vector<uint8_t>& jpeg) {
    // The bound keeps the two marker bytes and the two length bytes readable; a stream that ends
    // before a frame header counts as not baseline.
    for (size_t i = 2; i + 4 <= jpeg.size();) {
        if (jpeg[i] != 0xFF) return false;
        const uint8_t marker = jpeg[i + 1];
        if (marker == 0xC0) return true;
        // 0xC4, 0xC8 and 0xCC fall in this range but are not frame headers, so the walk goes on
        // past them.
        if (marker >= 0xC1 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
            marker != 0xCC) {
            return false;
        }
        // The length counts its own two bytes but not the marker: a first segment of length 16
        // moves i from 2 to 20.
        i += 2 + (size_t(jpeg[i + 2]) << 8 | jpeg[i + 3]);
    }
    return false;
}

TEST(BaselineJpeg, DecodesToTheSameImageAtBothQualitiesInUse) {
    const RgbImage img = testing::gradient_image(301, 157);  // odd sizes: partial MCUs
    auto q75 = jpeg_encode_baseline(img, 75, 128 * 1024);
    auto q95 = jpeg_encode_baseline(img, 95);
    ASSERT_TRUE(q75.ok()) << q75.error();
    ASSERT_TRUE(q95.ok()) << q95.error();
    for (const auto* jpeg : {&q75.value(), &q95.value()}) {
        EXPECT_TRUE(is_baseline(*jpeg));
        auto decoded = testing::decode_with_turbojpeg(*jpeg);
        ASSERT_TRUE(decoded.ok);
        EXPECT_EQ(decoded.width, 301);
        EXPECT_EQ(decoded.height, 157);
        EXPECT_EQ(decoded.subsampling, TJSAMP_420);
        EXPECT_LT(testing::mean_abs_error(img, decoded.rgb), 6.0);
    }
    EXPECT_LT(q75->size(), q95->size());
    // The JFIF segment comes first, as every reader expects.
    EXPECT_EQ((*q95)[0], 0xFF);
    EXPECT_EQ((*q95)[1], 0xD8);
    EXPECT_EQ((*q95)[2], 0xFF);
    EXPECT_EQ((*q95)[3], 0xE0);
    EXPECT_EQ(q95->back(), 0xD9);
}

TEST(BaselineJpeg, OutputLargerThanTheInitialBufferIsComplete) {
    RgbImage noise = RgbImage::uninitialized(512, 512);
    uint32_t state = 12345;
    for (auto& s : noise.samples) {
        state = state * 1664525u + 1013904223u;
        s = uint8_t(state >> 24);
    }
    // 16 bytes cannot hold even start-of-image and the JFIF segment, 20 together, so growth starts
    // within the headers.
    auto jpeg = jpeg_encode_baseline(noise, 100, 16);
    ASSERT_TRUE(jpeg.ok()) << jpeg.error();
    EXPECT_GT(jpeg->size(), 256u * 1024);  // several growth steps
    auto decoded = testing::decode_with_turbojpeg(*jpeg);
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.width, 512);
}

TEST(BaselineJpeg, RefusesWhatTheFormatCannotHold) {
    const RgbImage img = testing::gradient_image(8, 8);
    for (int quality : {0, 101, -5}) {
        auto r = jpeg_encode_baseline(img, quality);
        ASSERT_FALSE(r.ok()) << quality;
        EXPECT_EQ(r.error(), "JPEG quality must be from 1 to 100");
    }
    auto empty = jpeg_encode_baseline(RgbImage::black(0, 10), 90);
    ASSERT_FALSE(empty.ok());
    EXPECT_FALSE(empty.error().empty());

    auto too_wide = jpeg_encode_baseline(RgbImage::black(65501, 1), 90);
    // 65500 is libjpeg's own limit, below the 65535 that a 16-bit size field could hold.
    ASSERT_FALSE(too_wide.ok());
    EXPECT_NE(too_wide.error().find("65500"), std::string::npos) << too_wide.error();
    EXPECT_TRUE(jpeg_encode_baseline(RgbImage::black(65500, 1), 90).ok());
}

}  // namespace
}  // namespace tvq

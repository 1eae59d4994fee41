/*
 * Covers the steps that make a finished JPEG file: encoding, recording the print density and
 * embedding an ICC profile. set_jfif_density edits a buffer in place, while embed_icc_profile
 * returns a new one with the profile segments ahead of the JFIF segment, so offsets are checked
 * both with and without a profile in front. The last test runs the steps in order, writes the file
 * and reads it back with independent readers.
 */
#include "codecs/jpeg_save.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "codecs/source_profile.h"
#include "support/fake_context.h"
#include "support/image_files.h"
#include "support/run_program.h"
#include "support/test_images.h"
#include "support/test_profiles.h"
#include "utils/atomic_file.h"

namespace tvq {
namespace {

// Without a profile the JFIF segment sits right after start-of-image, and the fixed offsets in the
// tests below depend on that.
std::vector<uint8_t> sample_jpeg() {
    return testing::encode_jpeg(testing::gradient_image(64, 48), 90, /*subsample=*/true);
}

// The view borrows the vector's bytes, so the vector must outlive it.
std::string_view as_text(const std::vector<uint8_t>& v) {
    return {reinterpret_cast<const char*>(v.data()), v.size()};
}

TEST(JpegSaveBuffer, IsTurbojpegsFileWithTheDensityRecorded) {
    const RgbImage img = testing::gradient_image(333, 211);
    auto banded = jpeg_save_buffer(img, 90, 300, std::nullopt);
    ASSERT_TRUE(banded.ok()) << banded.error();
    const std::vector<uint8_t> jpeg = banded->joined();
    std::vector<uint8_t> expected = testing::encode_jpeg(img, 90, /*subsample=*/true);
    // Density is the only difference allowed: once the reference records the same 300, the files
    // must match byte for byte.
    set_jfif_density(expected, 300);
    EXPECT_EQ(jpeg, expected);
    auto decoded = testing::decode_with_turbojpeg(jpeg);
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.width, 333);
    EXPECT_EQ(decoded.height, 211);
    EXPECT_EQ(decoded.subsampling, TJSAMP_420);
    EXPECT_LT(testing::mean_abs_error(img, decoded.rgb), 6.0);
}

TEST(JpegSaveBuffer, FailsForQualitiesOutsideOneToHundredAndEmptyImages) {
    const RgbImage img = testing::gradient_image(8, 8);
    // 0 and 101 lie just outside the range and 255 is the largest value the type holds. 1 and 100
    // are tried below, so both limits are pinned from each side.
    for (uint8_t q : {uint8_t{0}, uint8_t{101}, uint8_t{255}}) {
        auto r = jpeg_save_buffer(img, q, 300, std::nullopt);
        ASSERT_FALSE(r.ok()) << int(q);
        EXPECT_EQ(r.error(), "turbojpeg compress failed: Quality must be between 1 and 100");
    }
    EXPECT_TRUE(jpeg_save_buffer(img, 1, 300, std::nullopt).ok());
    EXPECT_TRUE(jpeg_save_buffer(img, 100, 300, std::nullopt).ok());
    auto empty = jpeg_save_buffer(RgbImage::black(0, 0), 90, 300, std::nullopt);
    ASSERT_FALSE(empty.ok());
    EXPECT_TRUE(empty.error().starts_with("turbojpeg compress failed: ")) << empty.error();
}

TEST(SetJfifDensity, WritesDotsPerInchIntoTheJfifSegment) {
    auto jpeg = sample_jpeg();
    set_jfif_density(jpeg, 300);
    // Byte 13 is the unit, 1 for dots per inch; X and Y density follow as big-endian pairs, and
    // 300 is 0x012C.
    EXPECT_EQ(std::vector<uint8_t>(jpeg.begin() + 13, jpeg.begin() + 18),
              (std::vector<uint8_t>{0x01, 0x01, 0x2C, 0x01, 0x2C}));
    set_jfif_density(jpeg, 0x12345);  // only the low 16 bits fit
    EXPECT_EQ(std::vector<uint8_t>(jpeg.begin() + 13, jpeg.begin() + 18),
              (std::vector<uint8_t>{0x01, 0x23, 0x45, 0x23, 0x45}));
}

TEST(SetJfifDensity, FindsTheJfifSegmentBehindProfileSegments) {
    auto jpeg = embed_icc_profile(sample_jpeg(), testing::patterned_bytes(70000));
    // 70000 profile bytes fill two segments, 65519 + 4481, each with 18 bytes of its own. After
    // the two bytes of start-of-image, the JFIF segment begins at 2 + 65537 + 4499 = 70038.
    const size_t jfif = 2 + (65519 + 18) + (4481 + 18);
    ASSERT_EQ(std::memcmp(&jpeg[jfif + 4], "JFIF", 5), 0);
    set_jfif_density(jpeg, 254);
    // Counted from its marker, the segment has the unit at 11, X density at 12 and 13, and Y
    // density at 14 and 15.
    EXPECT_EQ(jpeg[jfif + 11], 1);
    EXPECT_EQ(jpeg[jfif + 12], 0);
    EXPECT_EQ(jpeg[jfif + 13], 254);
    EXPECT_EQ(jpeg[jfif + 15], 254);
}

TEST(SetJfifDensity, LeavesBuffersItCannotWorkOnUnchanged) {
    const auto good = sample_jpeg();
    // Start-of-image and a whole JFIF segment take 2 + 18 = 20 bytes, so 19 is one too few.
    std::vector<std::vector<uint8_t>> cases = {
        std::vector<uint8_t>(good.begin(), good.begin() + 19),  // too short
        std::vector<uint8_t>(good.begin() + 1, good.end()),     // no start-of-image
        {},
    };
    auto not_jfif = good;
    not_jfif[6] = 'X';  // "XFIF": an APP0 of another kind
    cases.push_back(not_jfif);
    auto short_app0 = good;
    // Byte 5 is the low half of the segment length. JFIF needs at least 16, which includes the
    // length field itself.
    short_app0[5] = 15;  // length below the JFIF minimum
    cases.push_back(short_app0);
    for (const auto& original : cases) {
        auto buffer = original;
        set_jfif_density(buffer, 300);
        EXPECT_EQ(buffer, original);
    }
}

TEST(EmbedIccProfile, PutsOneSegmentDirectlyAfterStartOfImage) {
    const auto jpeg = sample_jpeg();
    const auto profile = testing::patterned_bytes(3144);
    const auto out = embed_icc_profile(jpeg, profile);
    // The extra 18 bytes are the marker (2), length (2), identifier with its final zero (12),
    // chunk number (1) and chunk count (1). The length field leaves out the marker, hence 3144 +
    // 16 below.
    ASSERT_EQ(out.size(), jpeg.size() + 3162);
    EXPECT_EQ(out[0], 0xFF);
    EXPECT_EQ(out[1], 0xD8);
    EXPECT_EQ(out[2], 0xFF);
    EXPECT_EQ(out[3], 0xE2);
    EXPECT_EQ(size_t(out[4]) << 8 | out[5], 3144u + 16);
    EXPECT_EQ(std::memcmp(&out[6], "ICC_PROFILE", 12), 0);
    EXPECT_EQ(out[18], 1);
    EXPECT_EQ(out[19], 1);
    EXPECT_TRUE(std::equal(profile.begin(), profile.end(), out.begin() + 20));
    EXPECT_TRUE(std::equal(jpeg.begin() + 2, jpeg.end(), out.begin() + 2 + 3162));
}

TEST(EmbedIccProfile, SplitsLargeProfilesIntoNumberedChunks) {
    const auto jpeg = sample_jpeg();
    const auto profile = testing::patterned_bytes(70000);
    const auto out = embed_icc_profile(jpeg, profile);
    ASSERT_EQ(out.size(), jpeg.size() + 70000 + 2 * 18);
    // A segment length cannot exceed 65535, which leaves 65535 - 16 = 65519 profile bytes per
    // chunk. The second segment follows the first directly, at 65539.
    const size_t second = 2 + 65519 + 18;
    EXPECT_EQ(size_t(out[4]) << 8 | out[5], 65535u);
    EXPECT_EQ(out[18], 1);
    EXPECT_EQ(out[19], 2);
    EXPECT_EQ(out[second + 1], 0xE2);
    EXPECT_EQ(size_t(out[second + 2]) << 8 | out[second + 3], 4481u + 16);
    EXPECT_EQ(out[second + 16], 2);
    EXPECT_EQ(out[second + 17], 2);
    EXPECT_TRUE(std::equal(profile.begin(), profile.begin() + 65519, out.begin() + 20));
    EXPECT_TRUE(std::equal(profile.begin() + 65519, profile.end(), out.begin() + second + 18));
}

TEST(EmbedIccProfile, EmptyOrUnnumberableProfilesLeaveTheJpegUnchanged) {
    const auto jpeg = sample_jpeg();
    EXPECT_EQ(embed_icc_profile(jpeg, {}), jpeg);
    // Chunk number and count have one byte each, so 255 chunks are the limit. A profile one byte
    // over it is left out whole, not cut short.
    const std::vector<uint8_t> huge(kMaxJpegIccProfileSize + 1, 7);
    EXPECT_EQ(embed_icc_profile(jpeg, huge), jpeg);
    const std::vector<uint8_t> largest(kMaxJpegIccProfileSize, 7);
    const auto out = embed_icc_profile(jpeg, largest);
    EXPECT_EQ(out.size(), jpeg.size() + kMaxJpegIccProfileSize + 255 * 18);
}

TEST(JpegWriter, IndependentReadersSeeDensityAndProfile) {
    auto jpeg = testing::encode_jpeg(testing::gradient_image(120, 80), 92, /*subsample=*/true);
    ASSERT_FALSE(jpeg.empty());
    set_jfif_density(jpeg, 254);
    const auto profile = builtin_srgb_profile();
    const auto out = embed_icc_profile(jpeg, profile);
    testing::TempDir dir;
    const auto path = dir / "print.jpg";
    ASSERT_TRUE(write_file_atomic(path, as_text(out)).ok());

    auto decoded = testing::decode_with_turbojpeg(out);
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.width, 120);

    auto extracted = extract_icc_profile(path);
    ASSERT_TRUE(extracted.has_value());
    EXPECT_TRUE(std::equal(profile.begin(), profile.end(), extracted->begin(), extracted->end()));

    auto icc = testing::run_program({"exiftool", "-b", "-ICC_Profile", path.string()});
    // The checks above need no external program and have already run when the test is skipped
    // here.
    if (!icc.started) GTEST_SKIP() << "exiftool is not installed";
    // The length is passed explicitly because a profile contains zero bytes, which would end a C
    // string early.
    EXPECT_EQ(icc.out, std::string(reinterpret_cast<const char*>(profile.data()), profile.size()));
    auto tags = testing::run_program({"exiftool", "-s3", "-n", "-JFIF:XResolution",
                                      "-JFIF:YResolution", "-JFIF:ResolutionUnit",
                                      "-ICC_Profile:ProfileDescription", path.string()});
    EXPECT_EQ(tags.out, "254\n254\n1\nsRGB IEC61966-2.1\n");
}

}  // namespace
}  // namespace tvq

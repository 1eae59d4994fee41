/*
 * Checks how a source image is opened in two steps: read_source_file takes in the start of a JPEG,
 * or all of it when it has restart markers, and open_source_image then decodes from that state.
 * Header size and colour profile must be available from the first read alone. Decoded pixels are
 * compared with a plain TurboJPEG decode, or with decode_image_file where the streamed decode
 * gives up. The last test also covers the profile cache that lookups by path share.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "codecs/image_decode.h"
#include "codecs/jpeg_save.h"
#include "codecs/source_profile.h"
#include "support/fake_context.h"
#include "support/image_files.h"
#include "support/jpeg_fixtures.h"
#include "support/test_images.h"

namespace tvq {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Noise on a gradient: a file of several hundred kilobytes, read well past its first chunk.
RgbImage noisy_image(uint32_t w, uint32_t h) {
    // The top six bits of state are 0 to 63, so each sample moves by -32 to 31 and is clamped to a
    // byte. The fixed start value makes the picture the same on each run.
    RgbImage img = testing::gradient_image(w, h);
    uint32_t state = 3;
    for (auto& s : img.samples) {
        state = state * 1664525u + 1013904223u;
        s = uint8_t(std::clamp(int(s) + int(state >> 26) - 32, 0, 255));
    }
    return img;
}

// Copies the samples into a plain vector, so that EXPECT_EQ can compare them with the reference
// decodes.
std::vector<uint8_t> pixels(const DecodedImage& img) {
    return std::vector<uint8_t>(img.samples.begin(), img.samples.end());
}

TEST(SourceFile, AJpegIsReadAsFarAsItsHeaderAndDecodedAsTheRestIsRead) {
    TempDir dir;
    const RgbImage img = noisy_image(700, 500);
    struct Case {
        const char* name;
        testing::JpegFixtureLayout layout;
        bool whole;  // read whole: restart markers, decoded in bands
    };
    testing::JpegFixtureLayout plain, grey, progressive, marked;
    plain.quality = grey.quality = progressive.quality = marked.quality = 95;
    grey.grey = true;
    progressive.progressive = true;
    marked.restart_rows = 1;
    for (const Case& c :
         {Case{"plain", plain, false}, Case{"grey", grey, false},
          Case{"progressive", progressive, false}, Case{"restart markers", marked, true}}) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> jpeg = testing::encode_jpeg_fixture(img, c.layout);
        // The file must be far larger than a first read, or a partial read could not be told from
        // a whole one.
        ASSERT_GT(jpeg.size(), 128u * 1024);
        const fs::path path = dir / "source.jpg";
        ASSERT_TRUE(testing::write_bytes(path, jpeg));
        for (int d : {1, 2, 4, 8}) {
            // Each scale starts from a fresh read, because decoding carries on from where the
            // source's reading stopped.
            SourceFile source = read_source_file(path.string());
            ASSERT_TRUE(source.bytes.has_value());
            EXPECT_EQ(source.whole, c.whole);
            EXPECT_EQ(source.file_size, jpeg.size());
            // Bytes held and the whole flag must agree: a plain JPEG holds fewer bytes than
            // file_size, a marked one exactly as many.
            EXPECT_EQ(source.bytes->size() == jpeg.size(), c.whole);
            const auto size = source_header_size(source);
            ASSERT_TRUE(size.has_value());
            // The header reports the full width, whatever scale the decode is about to use.
            EXPECT_EQ(size->width, 700u);
            auto decoded = open_source_image(source, d);
            ASSERT_TRUE(decoded.ok()) << decoded.error();
            // The grey fixture has to come out as three channels too.
            EXPECT_EQ(decoded->layout, PixelLayout::Rgb8);
            EXPECT_EQ(pixels(*decoded), testing::turbojpeg_rgb(jpeg, d)) << "scale 1/" << d;
        }
    }
}

TEST(SourceFile, WhatTheStreamedDecodeRefusesGoesToTheCodecsBranch) {
    TempDir dir;
    // Cut off part way: TurboJPEG's decode stops at the warning; the codec decodes what there is.
    auto cut = testing::encode_jpeg(noisy_image(700, 500), 95);
    // Keeping two thirds leaves the header intact, so the damage shows up during the decode and
    // not when the file is opened.
    cut.resize(cut.size() * 2 / 3);
    const fs::path cut_path = dir / "cut.jpg";
    ASSERT_TRUE(testing::write_bytes(cut_path, cut));
    // CMYK, which TurboJPEG does not turn into RGB.
    const uint8_t ink[4] = {10, 200, 30, 40};
    const auto cmyk = testing::encode_cmyk_jpeg(900, 700, ink);
    const fs::path cmyk_path = dir / "cmyk.jpg";
    ASSERT_TRUE(testing::write_bytes(cmyk_path, cmyk));
    for (const fs::path& path : {cut_path, cmyk_path}) {
        SCOPED_TRACE(path.filename().string());
        SourceFile source = read_source_file(path.string());
        auto decoded = open_source_image(source);
        const auto codec = decode_image_file(path.string());
        ASSERT_TRUE(decoded.ok()) << decoded.error();
        ASSERT_TRUE(codec.ok());
        // Equal pixels show that rows decoded before the streamed attempt failed do not leak into
        // the result.
        EXPECT_EQ(pixels(*decoded), pixels(*codec));
    }
}

TEST(SourceFile, TheProfileComesFromTheHeaderReadAndIsCached) {
    TempDir dir;
    std::vector<uint8_t> jpeg = testing::encode_jpeg(noisy_image(700, 500), 95);
    jpeg = embed_icc_profile(jpeg, builtin_srgb_profile());
    const fs::path path = dir / "profiled.jpg";
    ASSERT_TRUE(testing::write_bytes(path, jpeg));
    SourceFile source = read_source_file(path.string());
    // If the file had been read whole, finding the profile would not prove that the first part is
    // enough.
    ASSERT_FALSE(source.whole);
    const auto profile = source_icc_profile(source);
    ASSERT_TRUE(profile.has_value());
    const auto srgb = builtin_srgb_profile();
    EXPECT_TRUE(std::equal(profile->begin(), profile->end(), srgb.begin(), srgb.end()));
    // The answer was kept for the file as it is: with one profile byte changed in place and the
    // modification time put back, a request by path alone gets the cached profile.
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    std::vector<uint8_t> changed = jpeg;
    // Skips 2 bytes of start-of-image and 18 of APP2 header (marker 2, length 2, signature 12,
    // sequence and count 2) to reach profile byte 100. Flipping all bits is sure to change it, and
    // the file size stays the same.
    changed[2 + 18 + 100] ^= 0xFF;  // inside the first APP2 chunk's profile data
    ASSERT_TRUE(testing::write_bytes(path, changed));
    // utimensat expects the access time first and the modification time second.
    const timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    EXPECT_EQ(source_icc_profile(path), profile);
    // extract_icc_profile searches the file itself, which proves that the changed byte did reach
    // the disk.
    EXPECT_NE(extract_icc_profile(path), profile);
}

}  // namespace
}  // namespace tvq

/*
 * Checks that JPEGs encoded or decoded in horizontal bands match the result of one serial pass.
 * The encode half splits an image with jpeg_encode_bands, joins the pieces and compares them byte
 * for byte with jpeg_encode_rows, then by pixels in other decoders. The decode half builds
 * fixtures with chosen sampling and restart markers and compares jpeg_load_in_bands with
 * TurboJPEG. Input comes from detailed_image, which repeats exactly for a given size, so the
 * comparisons can be exact.
 */
#include "codecs/jpeg_load.h"
#include "codecs/jpeg_save.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <filesystem>
#include <string>

#include "codecs/image_decode.h"
#include "support/fake_context.h"
#include "support/image_files.h"
#include "support/jpeg_fixtures.h"
#include "support/run_program.h"
#include "support/test_images.h"

namespace tvq {
namespace {

namespace fs = std::filesystem;

// A photograph's worth of detail: gradients, edges and noise, so that every band codes
// differently and a misplaced or misnumbered piece shows.
RgbImage detailed_image(uint32_t w, uint32_t h) {
    RgbImage img = testing::gradient_image(w, h);
    uint32_t state = w * 7919u + h;
    for (auto& s : img.samples) {
        state = state * 1664525u + 1013904223u;
        // The top four bits give 0 to 15, so the noise runs from -8 to 7. The sum is made in int
        // and clamped because a sample of 3 with noise -8 would otherwise wrap to 251.
        s = uint8_t(std::clamp(int(s) + int(state >> 28) - 8, 0, 255));
    }
    return img;
}

std::vector<uint8_t> tj_compress(const RgbImage& img, int quality) {
    tjhandle tj = tjInitCompress();
    // Null and zero make TurboJPEG allocate the output itself, so it has to be released with
    // tjFree, after the bytes are copied into the vector.
    unsigned char* out = nullptr;
    unsigned long size = 0;
    EXPECT_EQ(tjCompress2(tj, img.samples.data(), int(img.width), int(img.stride()),
                          int(img.height), TJPF_RGB, &out, &size, TJSAMP_420, quality, 0),
              0);
    std::vector<uint8_t> bytes(out, out + size);
    tjFree(out);
    tjDestroy(tj);
    return bytes;
}

// Reads a big-endian value, the byte order of JPEG segment fields: 0x02 0xBC gives 700. Nothing
// checks bounds, so at + 1 must lie inside b.
uint32_t be16_at(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) << 8 | b[at + 1];
}

TEST(TurbojpegSettings, TheLibjpegEncoderWritesTurbojpegsBytes) {
    // Below quality 96 TurboJPEG takes the fast DCT, from 96 the accurate one.
    const RgbImage img = detailed_image(203, 77);
    // 1 and 100 are the ends of the quality range; 95 and 96 sit on either side of the DCT switch,
    // so a shifted threshold fails here.
    for (int quality : {1, 75, 95, 96, 100}) {
        auto ours = jpeg_encode_rows(img, turbojpeg_settings(quality));
        ASSERT_TRUE(ours.ok()) << ours.error();
        EXPECT_EQ(*ours, tj_compress(img, quality)) << "quality " << quality;
    }
}

struct EncodeCase {
    uint32_t width;
    uint32_t height;
    uint32_t band_rows;
};

class BandedEncode : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(BandedEncode, IsTheSerialEncodeWithARestartMarkerEveryMcuRow) {
    const EncodeCase c = GetParam();
    const RgbImage img = detailed_image(c.width, c.height);
    for (const JpegSettings& settings : {turbojpeg_settings(95), JpegSettings{}}) {
        auto banded = jpeg_encode_bands(img, settings, c.band_rows);
        ASSERT_TRUE(banded.ok()) << banded.error();
        // Taken from the result, not from band_rows, because a band_rows of 0 or a low image can
        // end up as a single band, which carries no restart markers.
        const bool several = banded->bands.size() > 1;
        const std::vector<uint8_t> file = banded->joined();
        ASSERT_EQ(file.size(), banded->size());

        JpegSettings serial = settings;
        // The bytes can match only when both files carry the same markers: one after every MCU row
        // but the last for several bands, none for a single band.
        serial.restart_rows = several ? 1 : 0;
        auto expected = jpeg_encode_rows(img, serial);
        ASSERT_TRUE(expected.ok());
        EXPECT_EQ(file, *expected);

        // The same pixels as the serial encode without markers, in two decoders.
        JpegSettings plain = settings;
        plain.restart_rows = 0;
        // Restart markers reset the DC prediction but leave the coefficients as they are, so a
        // file with them decodes to the same pixels as one without.
        const auto reference = testing::turbojpeg_rgb(*jpeg_encode_rows(img, plain));
        ASSERT_FALSE(reference.empty());
        EXPECT_EQ(testing::turbojpeg_rgb(file), reference);
        EXPECT_EQ(testing::libjpeg_strict_rgb(file), reference);
    }
}

TEST_P(BandedEncode, JoinsUnderOneHeaderWithRestartMarkersInSequence) {
    const EncodeCase c = GetParam();
    auto banded = jpeg_encode_bands(detailed_image(c.width, c.height), JpegSettings{}, c.band_rows);
    ASSERT_TRUE(banded.ok());
    const std::vector<uint8_t> file = banded->joined();
    const auto markers = testing::jpeg_markers(file);
    ASSERT_GE(markers.size(), 3u);
    EXPECT_EQ(markers.front().code, 0xD8);
    EXPECT_EQ(markers.back().code, 0xD9);
    EXPECT_EQ(markers.back().at + 2, file.size());
    // MCUs here cover 16 x 16 pixels, and partial ones at the edges count as whole. For 300 x 700
    // that is (700 + 15) / 16 = 44 rows of (300 + 15) / 16 = 19 MCUs, hence an interval of 19 and
    // 43 restart markers.
    const uint32_t mcu_rows = (c.height + 15) / 16, per_row = (c.width + 15) / 16;
    const bool several = banded->bands.size() > 1;
    int frames = 0, scans = 0, restarts = 0;
    uint32_t restart_interval = 0;
    for (const auto& m : markers) {
        if (m.code == 0xC0) {
            ++frames;
            // Two marker bytes, a two-byte length and one byte of sample precision come first, so
            // the height is at offset 5 and the width at 7.
            EXPECT_EQ(be16_at(file, m.at + 5), c.height);
            EXPECT_EQ(be16_at(file, m.at + 7), c.width);
        }
        if (m.code == 0xDD) restart_interval = be16_at(file, m.at + 4);
        if (m.code == 0xDA) ++scans;
        if (m.code >= 0xD0 && m.code <= 0xD7) {
            // The numbers run from 0 to 7 and wrap across the whole file, not per band: the ninth
            // marker is 0xD0 again.
            EXPECT_EQ(m.code, 0xD0 + restarts % 8) << "restart marker " << restarts;
            ++restarts;
        }
    }
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(scans, 1);
    EXPECT_EQ(restart_interval, several ? per_row : 0u);
    EXPECT_EQ(uint32_t(restarts), several ? mcu_rows - 1 : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, BandedEncode,
    ::testing::Values(EncodeCase{300, 700, 128},  // six bands, the last one short
                      EncodeCase{301, 257, 128},  // odd sizes: partial MCUs at the right and
                                                  // a last band of one row
                      EncodeCase{64, 384, 128},   // bands that end exactly at the bottom
                      EncodeCase{130, 1000, 256}, EncodeCase{17, 1, 0},  // one band: no markers
                      EncodeCase{900, 1000, 0},   // chosen from the size: one band
                      EncodeCase{900, 1200, 0}),  // and two
    [](const auto& param_info) {
        // GoogleTest wants unique names made of letters, digits and underscores, so all three
        // values go in, as in 300x700_bands_of_128.
        return std::to_string(param_info.param.width) + "x" +
               std::to_string(param_info.param.height) + "_bands_of_" +
               std::to_string(param_info.param.band_rows);
    });

TEST(BandedEncode, ChoosesBandsOfAboutAMegapixelFromTheSizeAlone) {
    // 7616 px wide: one unit of 128 rows is nearly a megapixel, so every band is one unit.
    const RgbImage img = detailed_image(7616, 700);
    auto banded = jpeg_encode_bands(img, turbojpeg_settings(95));
    ASSERT_TRUE(banded.ok());
    EXPECT_EQ(banded->bands.size(), 6u);
    auto expected = jpeg_encode_rows(img, JpegSettings{95, true, 1});
    EXPECT_EQ(banded->joined(), *expected);
}

TEST(BandedEncode, RefusesWhatTheSerialEncoderRefuses) {
    EXPECT_FALSE(jpeg_encode_bands(detailed_image(40, 300), JpegSettings{0}, 128).ok());
    EXPECT_FALSE(jpeg_encode_bands(detailed_image(40, 300), JpegSettings{}, 100).ok());
    RgbImage broken = detailed_image(40, 300);
    // The image now claims 301 rows while its samples hold 300, so encoding it would read one row
    // past the end.
    broken.height = 301;
    EXPECT_FALSE(jpeg_encode_bands(broken, JpegSettings{}, 128).ok());
}

TEST(BandedEncode, OtherReadersDecodeTheJoinedFile) {
    const RgbImage img = detailed_image(333, 650);
    auto banded = jpeg_encode_bands(img, turbojpeg_settings(95), 128);
    ASSERT_TRUE(banded.ok());
    const std::vector<uint8_t> file = banded->joined();
    const auto reference = testing::turbojpeg_rgb(file);
    testing::TempDir dir;
    const fs::path path = dir.path() / "banded.jpg";
    ASSERT_TRUE(testing::write_bytes(path, file));
    const std::string header = "P6\n333 650\n255\n";
    // djpeg -strict fails on any warning, such as a restart marker out of sequence.
    auto djpeg = testing::run_program({"djpeg", "-strict", "-ppm", path.string()});
    if (!djpeg.started) GTEST_SKIP() << "djpeg is not installed";
    EXPECT_EQ(djpeg.exit_code, 0);
    // A failed ASSERT leaves the test here, which keeps begin() + header.size() inside the output
    // when the program printed less than a header.
    ASSERT_EQ(djpeg.out.substr(0, header.size()), header);
    EXPECT_EQ(std::vector<uint8_t>(djpeg.out.begin() + header.size(), djpeg.out.end()), reference);

    auto magick = testing::run_program({"convert", path.string(), "-depth", "8", "ppm:-"});
    if (!magick.started) GTEST_SKIP() << "ImageMagick is not installed";
    EXPECT_EQ(magick.exit_code, 0);
    ASSERT_EQ(magick.out.substr(0, header.size()), header);
    EXPECT_EQ(std::vector<uint8_t>(magick.out.begin() + header.size(), magick.out.end()),
              reference);
}

// ---------------------------------------------------------------------------------------

struct DecodeCase {
    const char* name;
    testing::JpegFixtureLayout layout;
    uint32_t width;
    uint32_t height;
};

class BandedDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(BandedDecode, GivesTurbojpegsPixelsAtEveryScale) {
    const DecodeCase c = GetParam();
    const std::vector<uint8_t> jpeg =
        testing::encode_jpeg_fixture(detailed_image(c.width, c.height), c.layout);
    ASSERT_FALSE(jpeg.empty());
    for (int d : {1, 2, 4, 8}) {
        // Scaled sizes round up, as TurboJPEG's do: 203 pixels at 1/8 give (203 + 7) / 8 = 26, not
        // 25.
        const uint32_t w = (c.width + d - 1) / d, h = (c.height + d - 1) / d;
        const auto expected = testing::turbojpeg_rgb(jpeg, d);
        ASSERT_FALSE(expected.empty());
        // Bands of one MCU row up: every band edge sits where chroma context matters.
        for (uint32_t band : {1u, 2u, 5u}) {
            // The filler helps pixels that no band wrote stand out in the comparison, where zeros
            // could pass for black.
            std::vector<uint8_t> out(size_t(w) * h * 3, 0x5A);
            ASSERT_TRUE(jpeg_load_in_bands(jpeg, d, out.data(), w, h, band))
                << "scale 1/" << d << ", bands of " << band;
            EXPECT_EQ(out, expected) << "scale 1/" << d << ", bands of " << band;
        }
    }
}

// rows spaces the restart markers in MCU rows, interval in MCUs. Callers here set at most one of
// them; with both 0 the file has no restart markers.
testing::JpegFixtureLayout layout(int h, int v, unsigned rows, unsigned interval = 0,
                                  bool grey = false) {
    testing::JpegFixtureLayout l;
    l.h_samp = h;
    l.v_samp = v;
    l.restart_rows = rows;
    l.restart_interval = interval;
    l.grey = grey;
    return l;
}

// The sampling sets the MCU size and so the number of rows to split: 150 x 97 at 4:2:2 has MCUs of
// 16 x 8, 10 a row in 13 rows, while 97 x 150 at 4:4:0 has 13 a row in 10 rows.
INSTANTIATE_TEST_SUITE_P(
    Layouts, BandedDecode,
    ::testing::Values(DecodeCase{"yuv420_every_row", layout(2, 2, 1), 203, 301},
                      DecodeCase{"yuv420_every_third_row", layout(2, 2, 3), 160, 300},
                      // 13 MCUs a row, markers every 13: every row again, counted in MCUs
                      DecodeCase{"yuv420_interval_of_a_row", layout(2, 2, 0, 13), 200, 150},
                      // markers every 26 MCUs of 13 a row: every second row
                      DecodeCase{"yuv420_interval_of_two_rows", layout(2, 2, 0, 26), 200, 150},
                      // markers inside rows: 4 MCUs, rows of 10, every second row starts one
                      DecodeCase{"yuv420_interval_inside_rows", layout(2, 2, 0, 4), 160, 330},
                      DecodeCase{"yuv422", layout(2, 1, 1), 150, 97},
                      DecodeCase{"yuv440", layout(1, 2, 1), 97, 150},
                      DecodeCase{"yuv444", layout(1, 1, 2), 121, 99},
                      DecodeCase{"grey", layout(1, 1, 1, 0, true), 90, 141}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(BandedDecode, LeavesOtherFilesToTheSerialDecoder) {
    const RgbImage img = detailed_image(160, 320);
    auto plain = layout(2, 2, 0);
    // Carries the same restart spacing as good, so progressive coding is the only reason left to
    // refuse it.
    auto progressive = layout(2, 2, 1);
    progressive.progressive = true;
    // One interval for the whole file: no band to split off.
    auto one_interval = layout(2, 2, 0, 10 * 20);
    const std::vector<uint8_t> good = testing::encode_jpeg_fixture(img, layout(2, 2, 1));

    std::vector<uint8_t> truncated(good.begin(), good.begin() + ptrdiff_t(good.size() / 2));
    // A restart marker out of sequence, which a serial decoder would warn about.
    std::vector<uint8_t> misnumbered = good;
    // In coded data a 0xFF byte is followed by 0x00, so 0xFF with 0xD0 to 0xD7 is a real marker.
    // Adding 3 modulo 8 gives a valid but different number: 0xD6 becomes 0xD1.
    for (size_t i = good.size() / 2; i + 1 < good.size(); ++i) {
        if (misnumbered[i] == 0xFF && misnumbered[i + 1] >= 0xD0 && misnumbered[i + 1] <= 0xD7) {
            misnumbered[i + 1] = uint8_t(0xD0 + (misnumbered[i + 1] - 0xD0 + 3) % 8);
            break;
        }
    }
    // Most of one interval cut out: its band runs into the next marker too early.
    std::vector<uint8_t> damaged = good;
    {
        std::vector<size_t> restarts;
        for (const auto& m : testing::jpeg_markers(good)) {
            if (m.code >= 0xD0 && m.code <= 0xD7) restarts.push_back(m.at);
        }
        ASSERT_GT(restarts.size(), 10u);
        // Both markers stay, still in sequence, with two bytes of data after the first. Only the
        // rest of the MCU row between them is gone, so the numbering alone cannot reveal the
        // damage.
        damaged.erase(damaged.begin() + ptrdiff_t(restarts[9] + 4),
                      damaged.begin() + ptrdiff_t(restarts[10]));
    }
    ASSERT_TRUE(testing::turbojpeg_rgb(damaged).empty());

    const struct {
        const char* name;
        std::vector<uint8_t> jpeg;
    } cases[] = {
        {"no restart markers", testing::encode_jpeg_fixture(img, plain)},
        {"progressive", testing::encode_jpeg_fixture(img, progressive)},
        {"one interval", testing::encode_jpeg_fixture(img, one_interval)},
        {"truncated", truncated},
        {"misnumbered", misnumbered},
        {"damaged", damaged},
        {"not a JPEG", std::vector<uint8_t>(100, 0xFF)},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> out(size_t(160) * 320 * 3);
        // Size, scale and band height are all valid for this picture, so a refusal can come only
        // from the file itself.
        EXPECT_FALSE(jpeg_load_in_bands(c.jpeg, 1, out.data(), 160, 320, 1)) << c.name;
    }
    // A wrong output size or scale is refused before any pixel is written.
    std::vector<uint8_t> out(size_t(160) * 320 * 3);
    EXPECT_FALSE(jpeg_load_in_bands(good, 1, out.data(), 160, 321, 1));
    // 54 x 107 is 160 x 320 divided by 3 and rounded up, so the scale is the only wrong argument.
    EXPECT_FALSE(jpeg_load_in_bands(good, 3, out.data(), 54, 107, 1));
    // Too small to gain from bands unless told to split it.
    EXPECT_FALSE(jpeg_load_in_bands(good, 1, out.data(), 160, 320));
}

TEST(BandedDecode, TheFullDecodeOfASourceWithRestartMarkersIsUnchanged) {
    // 2400 x 1800: large enough that the automatic bands split it.
    const RgbImage img = detailed_image(2400, 1800);
    const std::vector<uint8_t> jpeg = testing::encode_jpeg_fixture(img, layout(2, 2, 1));
    std::vector<uint8_t> out(size_t(2400) * 1800 * 3);
    // No band size is passed, so success shows that the picture's size alone was enough to split
    // it. The pixels are kept for comparison with the file decoder below.
    ASSERT_TRUE(jpeg_load_in_bands(jpeg, 1, out.data(), 2400, 1800));
    testing::TempDir dir;
    ASSERT_TRUE(testing::write_bytes(dir.path() / "camera.jpg", jpeg));
    auto decoded = open_full_image((dir.path() / "camera.jpg").string());
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    const std::vector<uint8_t> got(decoded->samples.begin(), decoded->samples.end());
    EXPECT_EQ(got, testing::turbojpeg_rgb(jpeg));
    EXPECT_EQ(got, out);
}

}  // namespace
}  // namespace tvq

/*
 * Tests the way from image files to pixels: full decoding, size reading, scaled JPEG loading and
 * the conversion to 8-bit RGB and RGBA. Most tests write a file into a TempDir, open it with
 * open_full_image and compare the samples with the known original, or a piece of the error text
 * with the expected one. The later tests feed damaged or misleading files, where the result must
 * be either a consistent image or an error with a text. Conversion is mostly tested on single
 * pixels built in memory.
 */
#include "codecs/image_decode.h"
#include "codecs/jpeg_load.h"

#include <gtest/gtest.h>
#include <tiffio.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "support/fake_context.h"
#include "support/image_files.h"
#include "support/test_images.h"

namespace tvq {
namespace {

using testing::TempDir;

// The span does not own its bytes, so the vector must outlive its use.
std::span<const uint8_t> span_of(const std::vector<uint8_t>& v) {
    return {v.data(), v.size()};
}

struct FormatCase {
    const char* name;
    PixelLayout layout;
    // The writer is stated apart from the name, because the extension alone cannot tell a TIFF in
    // strips from one in tiles.
    enum { Png, TiffStrips, TiffTiles, WebP } writer;
};

class DecodesEveryLayout : public ::testing::TestWithParam<FormatCase> {};

TEST_P(DecodesEveryLayout, InTheLayoutItWasStored) {
    const auto& c = GetParam();
    TempDir dir;
    // Neither side is a multiple of 16, the unit of TIFF tile sizes, so the tiles at the right and
    // bottom edges are only partly filled with image.
    const DecodedImage original = testing::patterned(37, 21, c.layout);
    const auto path = dir / c.name;
    // Stays false if no case below matches, so a writer without a branch fails the test instead of
    // leaving the file unwritten.
    bool written = false;
    switch (c.writer) {
        case FormatCase::Png:
            written = testing::write_png(path, original);
            break;
        case FormatCase::TiffStrips:
            written = testing::write_tiff(path, original);
            break;
        case FormatCase::TiffTiles:
            written = testing::write_tiff(path, original, true);
            break;
        case FormatCase::WebP:
            // The exact comparison of samples below requires a lossless file from this writer.
            written = testing::write_webp(path, original);
            break;
    }
    ASSERT_TRUE(written);
    auto decoded = open_full_image(path.string());
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    EXPECT_EQ(decoded->width, 37u);
    EXPECT_EQ(decoded->height, 21u);
    EXPECT_EQ(decoded->layout, c.layout);
    // Compared inside EXPECT_TRUE so that a mismatch does not print the sample bytes.
    EXPECT_TRUE(decoded->samples == original.samples);

    // No format is passed here, so the size has to be found without a hint from the caller.
    auto size = read_image_size(path.string(), std::nullopt);
    ASSERT_TRUE(size.ok()) << size.error();
    EXPECT_EQ(size->width, 37u);
    EXPECT_EQ(size->height, 21u);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, DecodesEveryLayout,
    ::testing::Values(FormatCase{"g8.png", PixelLayout::Grey8, FormatCase::Png},
                      FormatCase{"ga8.png", PixelLayout::GreyAlpha8, FormatCase::Png},
                      FormatCase{"rgb8.PNG", PixelLayout::Rgb8, FormatCase::Png},
                      FormatCase{"rgba8.png", PixelLayout::Rgba8, FormatCase::Png},
                      FormatCase{"g16.png", PixelLayout::Grey16, FormatCase::Png},
                      FormatCase{"ga16.png", PixelLayout::GreyAlpha16, FormatCase::Png},
                      FormatCase{"rgb16.png", PixelLayout::Rgb16, FormatCase::Png},
                      FormatCase{"rgba16.png", PixelLayout::Rgba16, FormatCase::Png},
                      FormatCase{"g8.tif", PixelLayout::Grey8, FormatCase::TiffStrips},
                      FormatCase{"ga16.tiff", PixelLayout::GreyAlpha16, FormatCase::TiffStrips},
                      FormatCase{"rgb8.tif", PixelLayout::Rgb8, FormatCase::TiffTiles},
                      FormatCase{"rgba8.tif", PixelLayout::Rgba8, FormatCase::TiffStrips},
                      FormatCase{"rgb16.TIF", PixelLayout::Rgb16, FormatCase::TiffStrips},
                      FormatCase{"rgba16.tif", PixelLayout::Rgba16, FormatCase::TiffTiles},
                      FormatCase{"rgbf.tif", PixelLayout::Rgb32F, FormatCase::TiffStrips},
                      FormatCase{"rgbaf.tif", PixelLayout::Rgba32F, FormatCase::TiffTiles},
                      FormatCase{"rgb.webp", PixelLayout::Rgb8, FormatCase::WebP},
                      FormatCase{"rgba.WEBP", PixelLayout::Rgba8, FormatCase::WebP}),
    [](const ::testing::TestParamInfo<FormatCase>& param) {
        std::string n = param.param.name;
        for (char& ch : n) {
            // GoogleTest accepts only letters, digits and underscores in these names, so "g8.png"
            // becomes "g8_png". The cast matters because isalnum is undefined for negative char
            // values.
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return n;
    });

TEST(OpenFullImage, JpegBranchDecodesStraightToRgbWhateverTheExtensionCase) {
    TempDir dir;
    const RgbImage img = testing::gradient_image(64, 48);
    const auto jpeg = testing::encode_jpeg(img);
    for (const char* name : {"photo.JPG", "photo.jpeg", "photo.Jpg"}) {
        ASSERT_TRUE(testing::write_bytes(dir / name, jpeg));
        auto decoded = open_full_image((dir / name).string());
        ASSERT_TRUE(decoded.ok()) << name << ": " << decoded.error();
        EXPECT_EQ(decoded->layout, PixelLayout::Rgb8);
        // JPEG loses detail, so the samples are compared with a TurboJPEG decode of the same bytes
        // and not with the source image.
        const auto reference = testing::decode_with_turbojpeg(jpeg);
        // The form with four iterators also compares the lengths, so a short result cannot pass.
        EXPECT_TRUE(std::equal(decoded->samples.begin(), decoded->samples.end(),
                               reference.rgb.begin(), reference.rgb.end()));
    }
}

TEST(OpenFullImage, TruncatedJpegFallsBackToTheCodecsDecoder) {
    TempDir dir;
    auto jpeg = testing::encode_jpeg(testing::gradient_image(200, 160));
    // Half of the file still has the headers, which is why the full size can be expected below
    // although part of the picture data is gone.
    jpeg.resize(jpeg.size() / 2);
    ASSERT_TRUE(testing::write_bytes(dir / "cut.jpg", jpeg));
    // TurboJPEG refuses the premature end; the codec decodes what is there.
    EXPECT_FALSE(jpeg_load(span_of(jpeg)).ok());
    auto decoded = open_full_image((dir / "cut.jpg").string());
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    EXPECT_EQ(decoded->width, 200u);
    EXPECT_EQ(decoded->height, 160u);
}

// Rewrites a PNG's IHDR size and its CRC, so the decoder believes the header.
std::vector<uint8_t> png_with_size(std::vector<uint8_t> png, uint32_t w, uint32_t h) {
    // Writes big-endian, as PNG stores its numbers: 60000 is 0xEA60 and becomes 00 00 EA 60.
    auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) png[at + i] = uint8_t(v >> (24 - 8 * i));
    };
    // The signature takes 8 bytes and the chunk's length and type 4 each, so the width starts at
    // 16 and the height at 20.
    put(16, w);
    put(20, h);
    // The CRC covers the type and the 13 data bytes, 17 in all from offset 12, and is stored right
    // after them at 29. With a stale CRC the file could be refused for that and the size check
    // would go untested.
    put(29, uint32_t(crc32(0, png.data() + 12, 17)));
    return png;
}

TEST(OpenFullImage, BadInputGivesTheCodecsTextNeverACrash) {
    TempDir dir;
    const auto small_png = [&] {
        testing::write_png(dir / "small.png", testing::patterned(4, 4, PixelLayout::Rgb8));
        return testing::read_bytes(dir / "small.png");
    }();
    std::vector<uint8_t> random(4096);
    // Computed from the index, so the noise is the same in every run and a failure can be
    // repeated.
    for (size_t i = 0; i < random.size(); ++i) random[i] = uint8_t((i * 2654435761u) >> 13);
    auto truncated_png = small_png;
    // Signature and IHDR take 8 + 25 = 33 bytes, so a cut at 40 keeps the whole header and ends
    // inside the start of the next chunk.
    truncated_png.resize(40);

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* expected;  // a piece of the error text
    };
    // The name chooses the decoder here, not the content: a valid PNG named .jpg must fail with
    // the JPEG text. ".jpg" holds a valid JPEG but has no extension, because its only dot is the
    // first character, so it fails like "noext".
    const Case cases[] = {
        {"empty.jpg", {}, "JPEG"},
        {"empty.png", {}, "PNG"},
        {"empty.tif", {}, "TIFF"},
        {"empty.webp", {}, "WebP"},
        {"png-named.jpg", small_png, "JPEG"},
        {"random.png", random, "PNG"},
        {"random.tiff", random, "TIFF"},
        {"random.webp", random, "WebP"},
        {"random.jpeg", random, "JPEG"},
        {"cut.png", truncated_png, "PNG"},
        {"huge.jpg", testing::jpeg_header_only(60000, 60000), "too large"},
        {"huge.png", png_with_size(small_png, 60000, 60000), "too large"},
        {"zero.png", png_with_size(small_png, 0, 10), "PNG"},
        {"noext", small_png, "could not be determined"},
        {".jpg", testing::encode_jpeg(testing::gradient_image(8, 8)), "could not be determined"},
        {"photo.gif", small_png, ".gif was not recognized"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(testing::write_bytes(dir / c.name, c.bytes));
        auto decoded = open_full_image((dir / c.name).string());
        // Must stop the test, since the next check reads an error text that a successful result
        // does not have.
        ASSERT_FALSE(decoded.ok()) << c.name;
        EXPECT_NE(decoded.error().find(c.expected), std::string::npos)
            << c.name << ": " << decoded.error();
    }
}

TEST(OpenFullImage, HugeTiffHeaderIsRefusedBeforeAllocating) {
    TempDir dir;
    const auto path = dir / "huge.tif";
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    // 60000 x 60000 pixels of 3 bytes are 10.8 billion bytes, while the file itself holds a single
    // row.
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 60000u);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 60000u);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    // With one row per strip, the single scanline written below is a complete strip.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 1);
    std::vector<uint8_t> row(60000 * 3, 7);
    TIFFWriteScanline(tif, row.data(), 0, 0);
    // Closing writes the directory with the fields above, so it has to come before the file is
    // opened for decoding.
    TIFFClose(tif);
    auto decoded = open_full_image(path.string());
    ASSERT_FALSE(decoded.ok());
    EXPECT_NE(decoded.error().find("too large"), std::string::npos) << decoded.error();
}

// Headers whose sample bytes pass 64 bits: a count that wrapped around to a few bytes would pass
// the limit and leave the rows to be read into a short buffer.
TEST(OpenFullImage, TiffHeaderWhoseBytesPass64BitsIsRefused) {
    // Both cases reach exactly 2^64 bytes, which a 64-bit product turns into 0. The size check
    // therefore has to notice the overflow itself and not just compare the product with the limit.
    struct Case {
        const char* name;
        uint32_t width, height;
        uint16_t samples, bits, photometric;
    } cases[] = {
        // 2^31 x 2^30 pixels of 8 bytes: 2^64 bytes, read as they are stored.
        {"rgba16.tif", 2147483648u, 1073741824u, 4, 16, PHOTOMETRIC_RGB},
        // 2^31 x 2^31 bilevel pixels, read as 4-byte RGBA: 2^64 bytes again.
        {"bilevel.tif", 2147483648u, 2147483648u, 1, 1, PHOTOMETRIC_MINISBLACK},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const auto path = dir / c.name;
        ASSERT_TRUE(
            testing::write_tiff_header(path, c.width, c.height, c.samples, c.bits, c.photometric));
        auto decoded = open_full_image(path.string());
        ASSERT_FALSE(decoded.ok()) << c.name;
        EXPECT_NE(decoded.error().find("too large to decode"), std::string::npos)
            << c.name << ": " << decoded.error();
    }
}

TEST(OpenFullImage, MissingFileGivesTheSystemsText) {
    // One name for the JPEG branch and one for the other formats, as both have to report a missing
    // file with the same text.
    for (const char* name : {"/nonexistent/photo.png", "/nonexistent/photo.jpg"}) {
        auto decoded = open_full_image(name);
        ASSERT_FALSE(decoded.ok());
        EXPECT_EQ(decoded.error(), "No such file or directory (os error 2)");
    }
}

TEST(ScaledJpegDecode, GivesTheRoundedUpSizeAtEachDenominator) {
    const auto jpeg = testing::encode_jpeg(testing::gradient_image(203, 101));
    for (int d : {1, 2, 4, 8}) {
        auto img = jpeg_load(span_of(jpeg), d);
        ASSERT_TRUE(img.ok()) << img.error();
        // Integer division rounded up: at denominator 8, (203 + 7) / 8 gives 26 and (101 + 7) / 8
        // gives 13, so the partly covered last column and row are kept.
        EXPECT_EQ(img->width, (203u + d - 1) / d);
        EXPECT_EQ(img->height, (101u + d - 1) / d);
        EXPECT_EQ(img->samples.size(), size_t(img->width) * img->height * 3);
    }
    // 3 is not among the supported denominators and has to be refused, not rounded to a neighbour.
    EXPECT_FALSE(jpeg_load(span_of(jpeg), 3).ok());
    auto header = jpeg_load_header(span_of(jpeg));
    ASSERT_TRUE(header.ok());
    EXPECT_EQ(header->width, 203u);
}

TEST(ImageSize, ComesFromTheContentNotTheName) {
    TempDir dir;
    ASSERT_TRUE(testing::write_png(dir / "photo.jpg", testing::patterned(9, 5, PixelLayout::Rgb8)));
    // The format passed in is wrong on purpose: the file holds a PNG. Reading the size gets past
    // that, whereas open_full_image refuses a PNG named .jpg.
    auto size = read_image_size((dir / "photo.jpg").string(), ImageFormat::Jpeg);
    ASSERT_TRUE(size.ok()) << size.error();
    EXPECT_EQ(size->width, 9u);
    EXPECT_EQ(size->height, 5u);
}

// ------------------------------------------------------------------------------------------

DecodedImage one_pixel(PixelLayout layout, std::initializer_list<double> values) {
    DecodedImage img;
    img.width = img.height = 1;
    img.layout = layout;
    // The layout has to be set first, because the pixel's byte count follows from it. The buffer
    // has room for one pixel, so callers must not pass more values than the layout has channels;
    // channels without a value stay 0.
    img.samples.resize(img.bytes_per_pixel());
    size_t i = 0;
    for (double v : values) {
        if (layout_bytes_per_channel(layout) == 1) {
            img.samples[i] = uint8_t(v);
        } else if (layout_bytes_per_channel(layout) == 2) {
            const uint16_t s = uint16_t(v);
            // The samples are a byte buffer holding wider values in the machine's own byte order;
            // memcpy stores them without alignment or aliasing trouble.
            std::memcpy(img.samples.data() + 2 * i, &s, 2);
        } else {
            const float f = float(v);
            std::memcpy(img.samples.data() + 4 * i, &f, 4);
        }
        ++i;
    }
    return img;
}

TEST(DecodedImageConversion, MapsEachPixelAlone) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // One expected RGBA value serves both conversions: to_rgb must give its first three bytes, so
    // alpha is dropped without blending, and layouts without alpha expect 255.
    struct Case {
        DecodedImage in;
        std::array<uint8_t, 4> rgba;
    };
    // 16-bit values are divided by 257 and rounded: 385 / 257 is 1.498 and gives 1, 386 / 257 is
    // 1.502 and gives 2, and 32767 and 32768 fall on either side of 127.5. Floats are limited to 0
    // to 1 and scaled by 255, so 0.5 becomes 127.5 and rounds up to 128, while NaN gives 0.
    const Case cases[] = {
        {one_pixel(PixelLayout::Rgb16, {65535, 32768, 0}), {255, 128, 0, 255}},
        {one_pixel(PixelLayout::Rgb16, {128, 385, 386}), {0, 1, 2, 255}},
        {one_pixel(PixelLayout::Rgba8, {0, 0, 0, 0}), {0, 0, 0, 0}},  // black stays black
        {one_pixel(PixelLayout::Grey8, {77}), {77, 77, 77, 255}},
        {one_pixel(PixelLayout::GreyAlpha8, {9, 100}), {9, 9, 9, 100}},
        {one_pixel(PixelLayout::Grey16, {65535}), {255, 255, 255, 255}},
        {one_pixel(PixelLayout::GreyAlpha16, {257, 514}), {1, 1, 1, 2}},
        {one_pixel(PixelLayout::Rgba16, {0, 65535, 32767, 32768}), {0, 255, 127, 128}},
        {one_pixel(PixelLayout::Rgb32F, {-0.5, 1.5, 0.5}), {0, 255, 128, 255}},
        {one_pixel(PixelLayout::Rgba32F, {nan, 0.2, 1.0, 0.0}), {0, 51, 255, 0}},
        // 0.0019607842f * 255 is 0.49999997f: rounds to 0, not up to 1.
        {one_pixel(PixelLayout::Rgb32F, {0.0019607842f, 0.5f / 255, 254.5f / 255}),
         {0, 1, 255, 255}},
    };
    for (const auto& c : cases) {
        const RgbImage rgb = to_rgb(c.in);
        const RgbaImage rgba = to_rgba(c.in);
        ASSERT_EQ(rgb.samples.size(), 3u);
        EXPECT_EQ(rgb.samples[0], c.rgba[0]);
        EXPECT_EQ(rgb.samples[1], c.rgba[1]);
        EXPECT_EQ(rgb.samples[2], c.rgba[2]);
        // Streams the layout's number, because a failure inside this loop would not otherwise tell
        // which case it came from.
        EXPECT_TRUE(std::equal(rgba.samples.begin(), rgba.samples.end(), c.rgba.begin()))
            << int(c.in.layout);
    }
}

TEST(DecodedImageConversion, Rgb8IsUnchangedAndRgbaPngKeepsBlackUnderTransparency) {
    TempDir dir;
    DecodedImage rgba = testing::patterned(5, 3, PixelLayout::Rgba8);
    // Steps by 4 samples, one RGBA pixel, and makes the picture fully transparent black.
    for (size_t i = 0; i < rgba.samples.size(); i += 4) {
        rgba.samples[i] = rgba.samples[i + 1] = rgba.samples[i + 2] = rgba.samples[i + 3] = 0;
    }
    ASSERT_TRUE(testing::write_png(dir / "clear.png", rgba));
    auto decoded = open_full_image((dir / "clear.png").string());
    ASSERT_TRUE(decoded.ok());
    const RgbImage rgb = to_rgb(*decoded);
    // Blending over a white background would give 255 here; zeros show that the stored colour is
    // kept.
    EXPECT_TRUE(
        std::all_of(rgb.samples.begin(), rgb.samples.end(), [](uint8_t v) { return v == 0; }));

    const DecodedImage rgb8 = testing::patterned(7, 2, PixelLayout::Rgb8);
    EXPECT_TRUE(to_rgb(rgb8).samples == rgb8.samples);
    // A separate copy is moved from, so rgb8 stays intact for the comparison. This checks that
    // handing over a temporary gives the same samples as passing a constant image.
    DecodedImage moved = rgb8;
    EXPECT_TRUE(to_rgb(std::move(moved)).samples == rgb8.samples);
}

}  // namespace
}  // namespace tvq

namespace tvq {
namespace {

// Damaged copies of small valid files in every format: flipped bytes, cut tails, inflated
// header fields. Whatever the decoders make of them, a result has the samples its size says
// and a failure has a text.
TEST(OpenFullImage, DamagedFilesNeverCrashOrLie) {
    TempDir dir;
    // One valid file per format. The extension in the name matters, as it selects the decoder for
    // the damaged copies.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> seeds;
    seeds.emplace_back("seed.jpg", testing::encode_jpeg(testing::gradient_image(40, 24), 90, true));
    ASSERT_TRUE(testing::write_png(dir / "s.png", testing::patterned(20, 9, PixelLayout::Rgba16)));
    seeds.emplace_back("seed.png", testing::read_bytes(dir / "s.png"));
    ASSERT_TRUE(
        testing::write_tiff(dir / "s.tif", testing::patterned(20, 9, PixelLayout::Rgb8), true));
    seeds.emplace_back("seed.tif", testing::read_bytes(dir / "s.tif"));
    ASSERT_TRUE(testing::write_webp(dir / "s.webp", testing::patterned(20, 9, PixelLayout::Rgba8)));
    seeds.emplace_back("seed.webp", testing::read_bytes(dir / "s.webp"));

    // A fixed start makes the whole series of damages repeatable. The arithmetic is unsigned, so
    // it wraps without undefined behaviour.
    uint32_t state = 99;
    auto next = [&] { return state = state * 1664525u + 1013904223u; };
    for (const auto& [name, seed] : seeds) {
        // 150 rounds shared among three kinds of damage give 50 of each kind per format.
        for (int round = 0; round < 150; ++round) {
            // Starts again from the valid file, so damage does not add up over the rounds.
            std::vector<uint8_t> bytes = seed;
            switch (round % 3) {
                case 0:  // a few random bytes changed
                    // The new value comes from the top 8 bits, which vary better than the low ones
                    // in a generator of this kind. C++17 evaluates the right side of an assignment
                    // first, so the value is drawn before the position and the series is the same
                    // with every compiler.
                    for (int k = 0; k < 4; ++k)
                        bytes[next() % bytes.size()] = uint8_t(next() >> 24);
                    break;
                case 1:  // cut short
                    // The remainder is below the current size, so at least one byte is lost, and
                    // an empty file is possible.
                    bytes.resize(next() % bytes.size());
                    break;
                default:  // a byte near the start (the headers) set to 0xFF
                    // The minimum keeps the index inside files shorter than 64 bytes.
                    bytes[next() % std::min<size_t>(bytes.size(), 64)] = 0xFF;
                    break;
            }
            const auto path = dir / name;
            ASSERT_TRUE(testing::write_bytes(path, bytes));
            auto decoded = open_full_image(path.string());
            // Damage may leave a file readable, so success is allowed as well; what counts is that
            // the result is consistent.
            if (decoded.ok()) {
                // Widening the first factor makes the product 64-bit where size_t is, so a large
                // claimed size cannot wrap around to match a short buffer.
                EXPECT_EQ(decoded->samples.size(),
                          size_t(decoded->width) * decoded->height * decoded->bytes_per_pixel());
                EXPECT_GT(decoded->width, 0u);
            } else {
                EXPECT_FALSE(decoded.error().empty());
            }
        }
    }
}

}  // namespace
}  // namespace tvq

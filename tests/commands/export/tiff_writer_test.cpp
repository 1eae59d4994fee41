/*
 * Verifies written TIFFs from two sides: a small parser reads the first directory from the raw
 * bytes, and libtiff decodes the pixels independently of it. The tests cover strip sizes, tags,
 * lossless round trips with and without LZW, and embedded colour profiles. Failure cases check
 * that the error names its step and that the folder holds nothing new afterwards, with an earlier
 * file at the same path kept.
 */
#include "commands/export/tiff_writer.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstring>
#include <map>
#include <string>

#include "support/fake_context.h"
#include "support/run_program.h"
#include "support/test_images.h"
#include "support/tiny_filesystem.h"
#include "utils/atomic_file.h"
#include "utils/icc/source_profile.h"
#include "utils/tiff_messages.h"

namespace tvq {
namespace {

namespace fs = std::filesystem;

// An entry takes 12 bytes in the file: a two-byte tag, which becomes the map key, then these
// fields of two, four and four bytes.
struct IfdEntry {
    uint16_t type;
    uint32_t count;
    uint32_t value;  // the value itself when it fits in four bytes, else its offset
};

// The first directory of a little-endian classic TIFF, read from the bytes themselves.
struct RawTiff {
    std::string bytes;
    // The tags as they appear in the file. The map sorts by key, so it could not show whether the
    // writer put them in ascending order.
    std::vector<uint16_t> order;
    std::map<uint16_t, IfdEntry> tags;

    // Copying the bytes avoids a misaligned read, as an offset may be odd. The value is taken in
    // the machine's own byte order, so the little-endian file needs a little-endian host.
    uint32_t u32(size_t at) const {
        uint32_t v;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    }
    uint16_t u16(size_t at) const {
        uint16_t v;
        std::memcpy(&v, bytes.data() + at, 2);
        return v;
    }
};

RawTiff read_raw_tiff(const fs::path& path) {
    RawTiff t;
    t.bytes = read_file(path).value();
    // The length is given explicitly because the signature ends in a zero byte, which would
    // otherwise cut the string short.
    EXPECT_EQ(t.bytes.substr(0, 4), std::string("II*\0", 4));
    const uint32_t ifd = t.u32(4);
    const uint16_t n = t.u16(ifd);
    for (uint16_t i = 0; i < n; ++i) {
        // Entries follow the two-byte count: with the directory at 8, the first entry starts at 10
        // and the second at 22. After the last one comes the offset of the next directory, where
        // zero means there is none.
        const size_t e = ifd + 2 + size_t(i) * 12;
        const uint16_t tag = t.u16(e);
        t.order.push_back(tag);
        t.tags[tag] = {t.u16(e + 2), t.u32(e + 4), t.u32(e + 8)};
    }
    EXPECT_EQ(t.u32(ifd + 2 + size_t(n) * 12), 0u) << "a single directory";
    return t;
}

enum : uint16_t { kByte = 1, kShort = 3, kLong = 4, kRational = 5, kUndefined = 7 };

// The samples of a TIFF as libtiff reads them back.
std::vector<uint8_t> read_pixels(const fs::path& path, uint32_t& w, uint32_t& h) {
    TiffMessages messages;
    TIFF* tif = TIFFOpenExt(path.c_str(), "r", messages.options());
    EXPECT_NE(tif, nullptr) << messages.error_or("");
    // ASSERT cannot be used in a function that returns a value, so the failure is recorded above
    // and the function leaves here. The width and height then keep what the caller put in them.
    if (!tif) return {};
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    // Widening to size_t first keeps the product from overflowing 32 bits on large images.
    std::vector<uint8_t> out(size_t(w) * h * 3);
    for (uint32_t y = 0; y < h; ++y) {
        // Rows are read from top to bottom because libtiff cannot jump freely between the rows of
        // a compressed strip.
        if (TIFFReadScanline(tif, out.data() + size_t(y) * w * 3, y) != 1) ADD_FAILURE() << y;
    }
    TIFFClose(tif);
    return out;
}

// Counts whatever lies in the folder, so a leftover temporary file shows up as well as an unwanted
// result.
size_t entries_in(const fs::path& dir) {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++n;
    return n;
}

// The row count is one million bytes divided by three bytes per pixel, rounded up: 1000 pixels
// make 3000 bytes a row, and 1,000,000 / 3000 gives 334. It never falls below one, neither for a
// row longer than the target nor for width zero, and the largest width must not overflow when
// tripled.
TEST(TiffRowsPerStrip, KeepsStripsNearOneMillionBytes) {
    EXPECT_EQ(tiff_rows_per_strip(1000), 334u);
    EXPECT_EQ(tiff_rows_per_strip(400'000), 1u);
    EXPECT_EQ(tiff_rows_per_strip(1), 333'334u);
    EXPECT_EQ(tiff_rows_per_strip(0), 1u);
    EXPECT_EQ(tiff_rows_per_strip(UINT32_MAX), 1u);
}

TEST(WriteTiff, StoresTheDirectoryTheFormatAsksFor) {
    testing::TempDir dir;
    const RgbImage img = testing::gradient_image(1000, 1000);
    for (bool compress : {true, false}) {
        const auto path = dir / (compress ? "lzw.tif" : "plain.tif");
        auto written = write_tiff(path, img, 254, std::nullopt, compress);
        ASSERT_TRUE(written.ok()) << written.error();
        const RawTiff t = read_raw_tiff(path);
        EXPECT_TRUE(std::is_sorted(t.order.begin(), t.order.end()));
        // libtiff stores a width and height below 65,536 as SHORT, which TIFF allows.
        EXPECT_EQ(t.tags.at(256).value & 0xFFFF, 1000u);
        EXPECT_EQ(t.tags.at(257).value & 0xFFFF, 1000u);
        // Three SHORT values need six bytes, so the entry holds an offset to them and the test
        // looks at the count.
        EXPECT_EQ(t.tags.at(258).count, 3u);
        // In TIFF, compression 5 is LZW and 1 is none. Tag 317 below follows it: 2 is horizontal
        // differencing, 1 is no prediction.
        EXPECT_EQ(t.tags.at(259).value, compress ? 5u : 1u);
        EXPECT_EQ(t.tags.at(262).value, 2u);
        // 1000 rows at 334 to a strip make three strips, so the offsets here and the byte counts
        // in tag 279 have three entries each.
        EXPECT_EQ(t.tags.at(273).count, 3u);
        EXPECT_EQ(t.tags.at(277).value, 3u);
        EXPECT_EQ(t.tags.at(278).value & 0xFFFF, 334u);
        EXPECT_EQ(t.tags.at(279).count, 3u);
        EXPECT_EQ(t.tags.at(296).value, 2u);
        EXPECT_EQ(t.tags.at(317).value, compress ? 2u : 1u);
        EXPECT_EQ(t.tags.at(339).count, 3u);
        EXPECT_EQ(t.tags.at(339).type, kShort);
        EXPECT_EQ(t.tags.count(34675), 0u);
        for (uint16_t tag : {282, 283}) {
            ASSERT_EQ(t.tags.at(tag).type, kRational);
            // A rational is eight bytes and cannot fit in the entry, so the value is an offset to
            // the numerator, 254, followed by the denominator, 1.
            const uint32_t at = t.tags.at(tag).value;
            EXPECT_EQ(t.u32(at), 254u);
            EXPECT_EQ(t.u32(at + 4), 1u);
        }
        if (!compress) {
            // Uncompressed strips are exactly the rows: 334 + 334 + 332.
            const uint32_t counts = t.tags.at(279).value;
            EXPECT_EQ(t.u32(counts), 334u * 3000);
            // The counts are four bytes each, so the third strip's count lies 8 bytes in: 332 *
            // 3000 = 996,000.
            EXPECT_EQ(t.u32(counts + 8), 332u * 3000);
        }
    }
}

TEST(WriteTiff, PixelsReadBackExactlyAndTheImageIsLeftAlone) {
    testing::TempDir dir;
    const RgbImage img = testing::gradient_image(257, 333);
    // Differencing replaces samples by their differences; this copy would reveal it being done in
    // the caller's own pixels.
    const RgbImage before = img;
    for (bool compress : {true, false}) {
        const auto path = dir / "round.tif";
        ASSERT_TRUE(write_tiff(path, img, 300, std::nullopt, compress).ok());
        uint32_t w = 0, h = 0;
        const auto pixels = read_pixels(path, w, h);
        EXPECT_EQ(w, 257u);
        EXPECT_EQ(h, 333u);
        EXPECT_TRUE(
            std::equal(pixels.begin(), pixels.end(), img.samples.begin(), img.samples.end()));
        EXPECT_TRUE(img.samples == before.samples);
    }
    // LZW with differencing pays off on a smooth image.
    ASSERT_TRUE(write_tiff(dir / "a.tif", img, 300, std::nullopt, true).ok());
    ASSERT_TRUE(write_tiff(dir / "b.tif", img, 300, std::nullopt, false).ok());
    // Doubling the compressed size demands that it be less than half of the plain file.
    EXPECT_LT(fs::file_size(dir / "a.tif") * 2, fs::file_size(dir / "b.tif"));
}

RgbImage noise_image(uint32_t w, uint32_t h, uint32_t seed) {
    RgbImage img = RgbImage::uninitialized(w, h);
    // Takes the top byte of each step, since the low bits of such a generator repeat after short
    // periods. The seed is a by-value parameter, so the same arguments give the same image.
    for (auto& s : img.samples) s = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
    return img;
}

TEST(WriteTiff, LzwStripsDecodeExactlyWithLibtiff) {
    // Noise fills the string table many times over (clear codes, every code width); flat colour
    // builds the longest strings; tiny images end in the first codes.
    struct Case {
        const char* name;
        RgbImage image;
    };
    // The larger images also cross strip borders: noise 700 wide gets 477 rows to a strip, so its
    // 500 rows fall into strips of 477 and 23.
    const std::vector<Case> cases = {
        {"noise", noise_image(700, 500, 1)},     {"flat", RgbImage::black(1500, 700)},
        {"one pixel", noise_image(1, 1, 2)},     {"one row", noise_image(333, 1, 3)},
        {"one column", noise_image(1, 2000, 4)}, {"photo-like", testing::gradient_image(1234, 987)},
    };
    testing::TempDir dir;
    for (const auto& c : cases) {
        const auto path = dir / "lzw.tif";
        ASSERT_TRUE(write_tiff(path, c.image, 300, std::nullopt, true).ok()) << c.name;
        uint32_t w = 0, h = 0;
        const auto pixels = read_pixels(path, w, h);
        EXPECT_EQ(w, c.image.width) << c.name;
        EXPECT_EQ(h, c.image.height) << c.name;
        EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), c.image.samples.begin(),
                               c.image.samples.end()))
            << c.name;
    }
}

TEST(WriteTiff, VeryWideImagesGetOneRowPerStrip) {
    testing::TempDir dir;
    const auto path = dir / "wide.tif";
    // One row is 400,000 * 3 = 1,200,000 bytes, already over the target, so the three rows become
    // three strips. The width is past 65,535 and no longer fits a SHORT.
    ASSERT_TRUE(write_tiff(path, testing::gradient_image(400'000, 3), 72, std::nullopt, true).ok());
    const RawTiff t = read_raw_tiff(path);
    EXPECT_EQ(t.tags.at(256).value, 400'000u);
    EXPECT_EQ(t.tags.at(256).type, kLong);
    EXPECT_EQ(t.tags.at(278).value & 0xFFFF, 1u);
    EXPECT_EQ(t.tags.at(273).count, 3u);
}

TEST(WriteTiff, EmbedsTheProfileThatReadersFind) {
    testing::TempDir dir;
    const auto path = dir / "profile.tiff";
    const auto profile = builtin_srgb_profile();
    ASSERT_TRUE(write_tiff(path, testing::gradient_image(40, 30), 300, profile, true).ok());
    const RawTiff t = read_raw_tiff(path);
    const IfdEntry icc = t.tags.at(34675);
    EXPECT_EQ(icc.count, 3144u);
    // libtiff writes the tag as UNDEFINED; readers take it as well as BYTE.
    EXPECT_TRUE(icc.type == kUndefined || icc.type == kByte);
    // The profile is far longer than four bytes, so the entry's value is its offset in the file.
    EXPECT_EQ(
        t.bytes.compare(icc.value, icc.count,
                        std::string(reinterpret_cast<const char*>(profile.data()), profile.size())),
        0);

    auto extracted = extract_icc_profile(path);
    ASSERT_TRUE(extracted.has_value());
    EXPECT_TRUE(std::equal(profile.begin(), profile.end(), extracted->begin(), extracted->end()));

    auto tags = testing::run_program({"exiftool", "-s3", "-n", "-XResolution", "-ResolutionUnit",
                                      "-ProfileDescription", path.string()});
    // Skipping comes after the checks on the bytes and on extraction, so those still count where
    // exiftool is absent.
    if (!tags.started) GTEST_SKIP() << "exiftool is not installed";
    EXPECT_EQ(tags.out, "300\n2\nsRGB IEC61966-2.1\n");
}

TEST(WriteTiff, AShortProfileIsNotExtractedBack) {
    testing::TempDir dir;
    const auto path = dir / "short.tif";
    // An ICC header alone takes 128 bytes, so 100 bytes cannot be a profile. The writer stores
    // them as given, and it is the extraction that turns them down.
    const std::vector<uint8_t> tiny(100, 1);
    ASSERT_TRUE(write_tiff(path, testing::gradient_image(4, 4), 300, tiny, false).ok());
    EXPECT_EQ(read_raw_tiff(path).tags.at(34675).count, 100u);
    EXPECT_FALSE(extract_icc_profile(path).has_value());
}

TEST(WriteTiff, FailuresReportTheirStepAndLeaveNoFile) {
    testing::TempDir dir;
    const RgbImage img = testing::gradient_image(16, 16);

    auto missing = write_tiff(dir / "no" / "such" / "out.tif", img, 300, std::nullopt, true);
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error().starts_with("Failed to create TIFF: No such file or directory"))
        << missing.error();

    // Here the folder exists and the width is zero, so the failure belongs to a later step with
    // its own prefix.
    auto empty = write_tiff(dir / "empty.tif", RgbImage::black(0, 5), 300, std::nullopt, true);
    ASSERT_FALSE(empty.ok());
    EXPECT_TRUE(empty.error().starts_with("TIFF new_image failed: ")) << empty.error();
    // Covers both attempts: no result, no temporary file and no "no" folder made on the way.
    EXPECT_EQ(entries_in(dir.path()), 0u);
}

TEST(WriteTiff, AFullDiskIsAFailureAndKeepsTheOldFile) {
    testing::TinyFileSystem disk(64);
    if (!disk.available()) GTEST_SKIP() << disk.why();
    const auto path = disk / "print.tif";
    // A small file that fits on the disk stands at the target path, so the test can see whether a
    // failed write disturbs it.
    ASSERT_TRUE(write_file_atomic(path, "old print").ok());
    for (bool compress : {false, true}) {
        // Noise does not compress, so both variants outgrow the 64 KiB disk.
        RgbImage noise = RgbImage::uninitialized(300, 300);
        // 300 * 300 * 3 is 270,000 bytes of samples, about four times the disk's 65,536.
        uint32_t state = 7;
        for (auto& s : noise.samples) s = uint8_t((state = state * 1664525u + 1013904223u) >> 24);
        auto r = write_tiff(path, noise, 300, std::nullopt, compress);
        ASSERT_FALSE(r.ok());
        EXPECT_TRUE(r.error().starts_with("TIFF write failed: ")) << r.error();
        EXPECT_NE(r.error().find("No space left on device"), std::string::npos) << r.error();
        EXPECT_EQ(read_file(path).value(), "old print");
        // The one entry is the old print, so the partly written data has been removed. This also
        // frees the space again before the second round.
        EXPECT_EQ(entries_in(disk.path()), 1u);
    }
}

}  // namespace
}  // namespace tvq

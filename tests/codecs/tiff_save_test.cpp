#include "codecs/tiff_save.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstring>
#include <map>
#include <random>
#include <string>

#include "codecs/source_profile.h"
#include "codecs/tiff_lzw.h"
#include "codecs/tiff_messages.h"
#include "support/fake_context.h"
#include "support/run_program.h"
#include "support/test_images.h"
#include "support/tiny_filesystem.h"
#include "utils/atomic_file.h"

namespace tvq {
namespace {

namespace fs = std::filesystem;

struct IfdEntry {
    uint16_t type;
    uint32_t count;
    uint32_t value;  // the value itself when it fits in four bytes, else its offset
};

// The first directory of a little-endian classic TIFF, read from the bytes themselves.
struct RawTiff {
    std::string bytes;
    std::vector<uint16_t> order;
    std::map<uint16_t, IfdEntry> tags;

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
    EXPECT_EQ(t.bytes.substr(0, 4), std::string("II*\0", 4));
    const uint32_t ifd = t.u32(4);
    const uint16_t n = t.u16(ifd);
    for (uint16_t i = 0; i < n; ++i) {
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
    if (!tif) return {};
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    std::vector<uint8_t> out(size_t(w) * h * 3);
    for (uint32_t y = 0; y < h; ++y) {
        if (TIFFReadScanline(tif, out.data() + size_t(y) * w * 3, y) != 1) ADD_FAILURE() << y;
    }
    TIFFClose(tif);
    return out;
}

TEST(TiffRowsPerStrip, KeepsStripsNearOneMillionBytes) {
    EXPECT_EQ(tiff_rows_per_strip(1000), 334u);
    EXPECT_EQ(tiff_rows_per_strip(400'000), 1u);
    EXPECT_EQ(tiff_rows_per_strip(1), 333'334u);
    EXPECT_EQ(tiff_rows_per_strip(0), 1u);
    EXPECT_EQ(tiff_rows_per_strip(UINT32_MAX), 1u);
}

TEST(WriteTiff, OnlyFilesThatCouldPassFourGigabytesAreBigTiffs) {
    // Noise is LZW's worst case: it grows, but within the bound the choice assumes.
    RgbImage noise = RgbImage::uninitialized(1000, 300);
    std::mt19937 rng(3);
    for (auto& v : noise.samples) v = uint8_t(rng());
    std::vector<uint8_t> lzw;
    encode_lzw_strip(noise.row(0), noise.width, noise.height, lzw);
    const size_t raw = noise.samples.size();
    EXPECT_GT(lzw.size(), raw);
    EXPECT_LE(lzw.size(), raw + raw / 2 + raw / 64);

    struct Case {
        uint32_t w, h;
        bool compress;
        uint64_t profile;
        bool big;
    } cases[] = {
        {40000, 35700, false, 0, false},          // 4.284 GB of samples still fit
        {40000, 35791, false, 0, true},           // 4.2949 GB do not, with the directory
        {40000, 35700, false, 20'000'000, true},  // a large profile tips it over
        {30000, 30000, true, 0, false},           // 2.7 GB, at worst 4.09 GB compressed
        {32000, 30000, true, 0, true},            // 2.88 GB, at worst 4.37 GB compressed
        {12000, 8000, true, 3144, false},         // a large print
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tiff_needs_bigtiff(c.w, c.h, c.compress, c.profile), c.big) << c.w << "x" << c.h;
    }
    testing::TempDir dir;
    ASSERT_TRUE(
        tiff_save(dir / "small.tif", testing::gradient_image(8, 8), 300, std::nullopt, true).ok());
    const auto bytes = read_file(dir / "small.tif").value();
    EXPECT_EQ(bytes.substr(0, 4), std::string("II*\0", 4)) << "a classic TIFF, not a BigTIFF";
}

TEST(WriteTiff, StoresTheDirectoryTheFormatAsksFor) {
    testing::TempDir dir;
    const RgbImage img = testing::gradient_image(1000, 1000);
    for (bool compress : {true, false}) {
        const auto path = dir / (compress ? "lzw.tif" : "plain.tif");
        auto written = tiff_save(path, img, 254, std::nullopt, compress);
        ASSERT_TRUE(written.ok()) << written.error();
        const RawTiff t = read_raw_tiff(path);
        EXPECT_TRUE(std::is_sorted(t.order.begin(), t.order.end()));
        // libtiff stores a width and height below 65,536 as SHORT, which TIFF allows.
        EXPECT_EQ(t.tags.at(256).value & 0xFFFF, 1000u);
        EXPECT_EQ(t.tags.at(257).value & 0xFFFF, 1000u);
        EXPECT_EQ(t.tags.at(258).count, 3u);
        EXPECT_EQ(t.tags.at(259).value, compress ? 5u : 1u);
        EXPECT_EQ(t.tags.at(262).value, 2u);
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
            const uint32_t at = t.tags.at(tag).value;
            EXPECT_EQ(t.u32(at), 254u);
            EXPECT_EQ(t.u32(at + 4), 1u);
        }
        if (!compress) {
            // Uncompressed strips are exactly the rows: 334 + 334 + 332.
            const uint32_t counts = t.tags.at(279).value;
            EXPECT_EQ(t.u32(counts), 334u * 3000);
            EXPECT_EQ(t.u32(counts + 8), 332u * 3000);
        }
    }
}

TEST(WriteTiff, PixelsReadBackExactlyAndTheImageIsLeftAlone) {
    testing::TempDir dir;
    const RgbImage img = testing::gradient_image(257, 333);
    const RgbImage before = img;
    for (bool compress : {true, false}) {
        const auto path = dir / "round.tif";
        ASSERT_TRUE(tiff_save(path, img, 300, std::nullopt, compress).ok());
        uint32_t w = 0, h = 0;
        const auto pixels = read_pixels(path, w, h);
        EXPECT_EQ(w, 257u);
        EXPECT_EQ(h, 333u);
        EXPECT_TRUE(
            std::equal(pixels.begin(), pixels.end(), img.samples.begin(), img.samples.end()));
        EXPECT_TRUE(img.samples == before.samples);
    }
    // LZW with differencing pays off on a smooth image.
    ASSERT_TRUE(tiff_save(dir / "a.tif", img, 300, std::nullopt, true).ok());
    ASSERT_TRUE(tiff_save(dir / "b.tif", img, 300, std::nullopt, false).ok());
    EXPECT_LT(fs::file_size(dir / "a.tif") * 2, fs::file_size(dir / "b.tif"));
}

RgbImage noise_image(uint32_t w, uint32_t h, uint32_t seed) {
    RgbImage img = RgbImage::uninitialized(w, h);
    for (auto& s : img.samples) s = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
    return img;
}

// A strict TIFF 6.0 LZW decoder: codes of 9 to 12 bits, most significant bit first, each width
// one code early; the strip must end with End-of-Information followed by nothing but zero
// padding. libtiff stops once it has the bytes it wants, so it would not notice a wrong width
// or a missing clear near the end.
bool strict_lzw_decode(const uint8_t* data, size_t size, std::vector<uint8_t>& out,
                       std::string& why) {
    struct Entry {
        int prefix;
        uint8_t last;
        uint8_t first;
    };
    std::vector<Entry> table(4096);
    for (int i = 0; i < 256; ++i) table[size_t(i)] = {-1, uint8_t(i), uint8_t(i)};
    size_t bitpos = 0;
    auto read = [&](int bits, uint32_t& code) {
        if (bitpos + size_t(bits) > size * 8) return false;
        code = 0;
        for (int b = 0; b < bits; ++b, ++bitpos) {
            code = code << 1 | ((data[bitpos / 8] >> (7 - bitpos % 8)) & 1u);
        }
        return true;
    };
    std::vector<uint8_t> text;
    auto emit = [&](uint32_t code) {
        text.clear();
        for (int c = int(code); c >= 0; c = table[size_t(c)].prefix) {
            text.push_back(table[size_t(c)].last);
        }
        out.insert(out.end(), text.rbegin(), text.rend());
    };
    int width = 9;
    uint32_t next = 258;
    int prev = -1;
    bool cleared = false;
    for (;;) {
        uint32_t code = 0;
        if (!read(width, code)) return why = "no End-of-Information code", false;
        if (code == 257) break;
        if (code == 256) {
            cleared = true;
            width = 9;
            next = 258;
            prev = -1;
            continue;
        }
        if (!cleared) return why = "no Clear code first", false;
        if (prev < 0) {
            if (code > 255) return why = "a string code right after Clear", false;
        } else {
            if (code > next)
                return why = "code " + std::to_string(code) + " not yet defined", false;
            const uint8_t first = code < next ? table[code].first : table[size_t(prev)].first;
            table[next] = {prev, first, table[size_t(prev)].first};
            if (++next == (1u << width) - 1) {
                if (width == 12) return why = "table full without Clear", false;
                ++width;
            }
        }
        emit(code);
        prev = int(code);
    }
    if (size - (bitpos + 7) / 8 != 0) return why = "bytes after End-of-Information", false;
    if (bitpos % 8 != 0 && (data[bitpos / 8] & (0xFFu >> (bitpos % 8))) != 0) {
        return why = "padding is not zero", false;
    }
    return true;
}

void expect_round_trip(const fs::path& path, const RgbImage& img, const std::string& what) {
    auto written = tiff_save(path, img, 300, std::nullopt, true);
    ASSERT_TRUE(written.ok()) << what << ": " << written.error();
    uint32_t w = 0, h = 0;
    const auto pixels = read_pixels(path, w, h);
    EXPECT_EQ(w, img.width) << what;
    EXPECT_EQ(h, img.height) << what;
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), img.samples.begin(), img.samples.end()))
        << what;

    TiffMessages messages;
    TIFF* tif = TIFFOpenExt(path.c_str(), "r", messages.options());
    ASSERT_NE(tif, nullptr) << what;
    uint64_t* counts = nullptr;
    ASSERT_EQ(TIFFGetField(tif, TIFFTAG_STRIPBYTECOUNTS, &counts), 1);
    const uint32_t rows_per_strip = tiff_rows_per_strip(img.width);
    std::vector<uint8_t> raw;
    for (uint32_t s = 0; s < TIFFNumberOfStrips(tif); ++s) {
        raw.resize(size_t(counts[s]));
        ASSERT_EQ(TIFFReadRawStrip(tif, s, raw.data(), tmsize_t(raw.size())), tmsize_t(raw.size()));
        std::vector<uint8_t> decoded;
        std::string why;
        EXPECT_TRUE(strict_lzw_decode(raw.data(), raw.size(), decoded, why))
            << what << ", strip " << s << ": " << why;
        // Undo the horizontal differencing row by row.
        const size_t stride = img.stride();
        const uint32_t first = s * rows_per_strip;
        const uint32_t rows = std::min(rows_per_strip, img.height - first);
        ASSERT_EQ(decoded.size(), stride * rows) << what << ", strip " << s;
        for (size_t i = 0; i < decoded.size(); ++i) {
            if (i % stride >= 3) decoded[i] = uint8_t(decoded[i] + decoded[i - 3]);
        }
        EXPECT_TRUE(std::equal(decoded.begin(), decoded.end(), img.row(first)))
            << what << ", strip " << s;
    }
    TIFFClose(tif);
}

TEST(WriteTiff, LzwStripsDecodeExactly) {
    // Noise fills the string table many times over (clear codes, every code width); flat colour
    // builds the longest strings; tiny images end in the first codes.
    struct Case {
        const char* name;
        RgbImage image;
    };
    const std::vector<Case> cases = {
        {"noise", noise_image(700, 500, 1)},     {"flat", RgbImage::black(1500, 700)},
        {"one pixel", noise_image(1, 1, 2)},     {"one row", noise_image(333, 1, 3)},
        {"one column", noise_image(1, 2000, 4)}, {"photo-like", testing::gradient_image(1234, 987)},
    };
    testing::TempDir dir;
    for (const auto& c : cases) expect_round_trip(dir / "lzw.tif", c.image, c.name);
}

// Bytes in which no two neighbours repeat a pair seen before (a de Bruijn sequence of all 65,536
// byte pairs, then its first byte again), so LZW finds no string longer than one byte and sends
// exactly one code per byte, whether or not the table was cleared in between.
std::vector<uint8_t> distinct_pairs() {
    std::vector<uint8_t> seq;
    for (int a = 0; a < 256; ++a) {
        seq.push_back(uint8_t(a));
        for (int b = a + 1; b < 256; ++b) {
            seq.push_back(uint8_t(a));
            seq.push_back(uint8_t(b));
        }
    }
    seq.push_back(0);
    return seq;
}

// The one-row image whose horizontally differenced samples are `diff`: the strip LZW sees.
RgbImage undifferenced_row(const std::vector<uint8_t>& diff, uint32_t width) {
    RgbImage img = RgbImage::uninitialized(width, 1);
    for (size_t i = 0; i < img.samples.size(); ++i) {
        img.samples[i] = uint8_t(diff[i] + (i >= 3 ? img.samples[i - 3] : 0));
    }
    return img;
}

TEST(WriteTiff, LzwStripsEndingAtEveryCodeWidthChangeAndClearDecode) {
    // One code per byte: a strip of n bytes ends with the (n mod 3,836)-th code since the last
    // clear. The code width grows after 254, 766 and 1,790 codes and the table is cleared after
    // 3,836, so a strip ending there sends its end code in the new width or right after a clear.
    const std::vector<uint8_t> diff = distinct_pairs();
    {
        std::vector<bool> seen(65536);
        for (size_t i = 0; i + 1 < diff.size(); ++i) {
            const size_t pair = size_t(diff[i]) << 8 | diff[i + 1];
            ASSERT_FALSE(seen[pair]) << i;
            seen[pair] = true;
        }
    }
    testing::TempDir dir;
    constexpr uint32_t kCodesPerTable = 3836;
    for (uint32_t end :
         {1u, 2u, 253u, 254u, 255u, 765u, 766u, 767u, 1789u, 1790u, 1791u, 3835u, 3836u, 3837u}) {
        // A row has a multiple of three bytes; as 3 and 3,836 are coprime, some width ends the
        // strip at every position within a table.
        uint32_t width = 1;
        while ((3 * width) % kCodesPerTable != end % kCodesPerTable) ++width;
        for (uint32_t more : {0u, 1u, 4u}) {
            const uint32_t w = width + more * kCodesPerTable;  // three more tables each
            ASSERT_LE(size_t(3) * w, diff.size());
            expect_round_trip(dir / "edge.tif", undifferenced_row(diff, w),
                              "width " + std::to_string(w));
        }
    }
}

// Samples of one kind: noise over `alphabet` values, runs, a repeated tile or a noisy ramp.
void fill_random(uint8_t* p, size_t n, std::mt19937& rng) {
    auto pick = [&](uint32_t below) { return uint32_t(rng() % below); };
    switch (pick(4)) {
        case 0: {
            const uint32_t alphabet = pick(3) == 0 ? 256 : 2 + pick(6);
            for (size_t i = 0; i < n; ++i) p[i] = uint8_t(pick(alphabet));
            break;
        }
        case 1:
            for (size_t i = 0; i < n;) {
                const size_t run = std::min<size_t>(n - i, 1 + pick(pick(2) ? 8 : 5000));
                std::memset(p + i, int(pick(256)), run);
                i += run;
            }
            break;
        case 2: {
            const size_t period = 1 + pick(pick(2) ? 7 : 600);
            for (size_t i = 0; i < std::min(n, period); ++i) p[i] = uint8_t(pick(256));
            for (size_t i = period; i < n; ++i) p[i] = p[i - period];
            break;
        }
        default: {
            const uint32_t spread = 1 + pick(16);
            for (size_t i = 0; i < n; ++i) p[i] = uint8_t(i / 7 + pick(spread));
            break;
        }
    }
}

TEST(WriteTiff, RandomImagesRoundTripThroughLzw) {
    const uint32_t seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    testing::TempDir dir;
    for (int round = 0; round < 16; ++round) {
        const uint32_t width = round < 3 ? uint32_t(round + 1) : 1 + rng() % 2500;
        // Up to about 1.5 million bytes: often more than one strip.
        const uint32_t height = 1 + rng() % std::max<uint32_t>(1, 500'000 / width);
        RgbImage img = RgbImage::uninitialized(width, height);
        // A few regions of different kinds, so one strip mixes them.
        for (size_t at = 0; at < img.samples.size();) {
            const size_t n = std::min<size_t>(img.samples.size() - at, 1 + rng() % 400'000);
            fill_random(img.samples.data() + at, n, rng);
            at += n;
        }
        expect_round_trip(dir / "random.tif", img,
                          std::to_string(width) + " x " + std::to_string(height));
    }
}

TEST(WriteTiff, VeryWideImagesGetOneRowPerStrip) {
    testing::TempDir dir;
    const auto path = dir / "wide.tif";
    ASSERT_TRUE(tiff_save(path, testing::gradient_image(400'000, 3), 72, std::nullopt, true).ok());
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
    ASSERT_TRUE(tiff_save(path, testing::gradient_image(40, 30), 300, profile, true).ok());
    const RawTiff t = read_raw_tiff(path);
    const IfdEntry icc = t.tags.at(34675);
    EXPECT_EQ(icc.count, 3144u);
    // libtiff writes the tag as UNDEFINED; readers take it as well as BYTE.
    EXPECT_TRUE(icc.type == kUndefined || icc.type == kByte);
    EXPECT_EQ(
        t.bytes.compare(icc.value, icc.count,
                        std::string(reinterpret_cast<const char*>(profile.data()), profile.size())),
        0);

    auto extracted = extract_icc_profile(path);
    ASSERT_TRUE(extracted.has_value());
    EXPECT_TRUE(std::equal(profile.begin(), profile.end(), extracted->begin(), extracted->end()));

    auto tags = testing::run_program({"exiftool", "-s3", "-n", "-XResolution", "-ResolutionUnit",
                                      "-ProfileDescription", path.string()});
    if (!tags.started) GTEST_SKIP() << "exiftool is not installed";
    EXPECT_EQ(tags.out, "300\n2\nsRGB IEC61966-2.1\n");
}

TEST(WriteTiff, AShortProfileIsNotExtractedBack) {
    testing::TempDir dir;
    const auto path = dir / "short.tif";
    const std::vector<uint8_t> tiny(100, 1);
    ASSERT_TRUE(tiff_save(path, testing::gradient_image(4, 4), 300, tiny, false).ok());
    EXPECT_EQ(read_raw_tiff(path).tags.at(34675).count, 100u);
    EXPECT_FALSE(extract_icc_profile(path).has_value());
}

TEST(WriteTiff, AnEmptyProfileWritesNoTag) {
    // A PNG's iCCP chunk may inflate to nothing; the print is written without a profile.
    testing::TempDir dir;
    const auto path = dir / "empty_profile.tif";
    const std::vector<uint8_t> none;
    auto written =
        tiff_save(path, testing::gradient_image(4, 4), 300, std::span<const uint8_t>(none), true);
    ASSERT_TRUE(written.ok()) << written.error();
    EXPECT_EQ(read_raw_tiff(path).tags.count(34675), 0u);
}

TEST(WriteTiff, FailuresReportTheirStepAndLeaveNoFile) {
    testing::TempDir dir;
    const RgbImage img = testing::gradient_image(16, 16);

    auto missing = tiff_save(dir / "no" / "such" / "out.tif", img, 300, std::nullopt, true);
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error().starts_with("Failed to create TIFF: No such file or directory"))
        << missing.error();

    auto empty = tiff_save(dir / "empty.tif", RgbImage::black(0, 5), 300, std::nullopt, true);
    ASSERT_FALSE(empty.ok());
    EXPECT_TRUE(empty.error().starts_with("TIFF new_image failed: ")) << empty.error();
    EXPECT_EQ(testing::names_in(dir.path()).size(), 0u);
}

TEST(WriteTiff, AFullDiskIsAFailureAndKeepsTheOldFile) {
    testing::TinyFileSystem disk(64);
    if (!disk.available()) GTEST_SKIP() << disk.why();
    const auto path = disk / "print.tif";
    ASSERT_TRUE(write_file_atomic(path, "old print").ok());
    for (bool compress : {false, true}) {
        // Noise does not compress, so both variants outgrow the 64 KiB disk.
        RgbImage noise = RgbImage::uninitialized(300, 300);
        uint32_t state = 7;
        for (auto& s : noise.samples) s = uint8_t((state = state * 1664525u + 1013904223u) >> 24);
        auto r = tiff_save(path, noise, 300, std::nullopt, compress);
        ASSERT_FALSE(r.ok());
        EXPECT_TRUE(r.error().starts_with("TIFF write failed: ")) << r.error();
        EXPECT_NE(r.error().find("No space left on device"), std::string::npos) << r.error();
        EXPECT_EQ(read_file(path).value(), "old print");
        EXPECT_EQ(testing::names_in(disk.path()).size(), 1u);
    }
}

}  // namespace
}  // namespace tvq

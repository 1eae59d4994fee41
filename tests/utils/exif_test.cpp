/*
 * Builds small TIFF blocks in memory, parses them, and looks fields up by tag and directory. The
 * first test uses well-formed blocks; later ones cut, patch or randomly damage the bytes and
 * expect the parser to end and to drop what does not fit. The file test wraps one block in several
 * containers and expects the same resolution from each. Patches use fixed byte positions, so they
 * depend on the layout the builder writes: an 8-byte header, a 2-byte entry count, 12-byte
 * entries, then a 4-byte link to the next directory.
 */
#include "utils/exif.h"

#include <gtest/gtest.h>

#include "support/exif_builder.h"
#include "support/fake_context.h"
#include "support/image_files.h"
#include "support/test_images.h"

namespace tvq {
namespace {

using testing::ExifBuilder;

TEST(ExifParse, ReadsFieldsOfBothByteOrdersAndDirectories) {
    for (bool big : {false, true}) {
        ExifBuilder b(big);
        const auto tiff = b.build({b.rational(282, 300, 1), b.rational(283, 7200, 24),
                                   b.short_value(296, 2), ExifBuilder::ascii(270, "one\0two")},
                                  {b.short_value(40961, 65535)},
                                  {b.long_value(513, 1234), b.long_value(514, 99)});
        const auto exif = parse_exif(tiff);
        ASSERT_TRUE(exif.has_value()) << big;
        const ExifField* x = exif->find(282, ExifDir::Primary);
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(x->first_rational(), std::pair(300u, 1u));
        // Rationals come back as stored, not reduced: 7200/24 stays that pair though it equals
        // 300.
        EXPECT_EQ(exif->find(283, ExifDir::Primary)->first_rational(), std::pair(7200u, 24u));
        EXPECT_EQ(exif->find(296, ExifDir::Primary)->first_unsigned(), 2u);
        EXPECT_EQ(exif->find(40961, ExifDir::PrimaryExif)->first_unsigned(), 65535u);
        // A lookup matches the directory as well as the tag, so a field of the Exif directory is
        // not found under Primary.
        EXPECT_EQ(exif->find(40961, ExifDir::Primary), nullptr);
        EXPECT_EQ(exif->find(513, ExifDir::Thumbnail)->first_unsigned(), 1234u);
        EXPECT_EQ(exif->find(514, ExifDir::Thumbnail)->first_unsigned(), 99u);
        EXPECT_EQ(exif->find(513, ExifDir::Primary), nullptr);
    }
    // The length 5 is given because a std::string made from the bare literal would stop at the
    // embedded NUL and hold only "ab".
    const auto strings = ExifBuilder::ascii(270, std::string("ab\0cd", 5));
    ExifField f{270, 2, strings.count, ExifDir::Primary, false, strings.value};
    EXPECT_EQ(f.ascii_strings(), (std::vector<std::string>{"ab", "cd"}));
}

TEST(ExifParse, SurvivesEveryTruncationAndHostileOffsets) {
    ExifBuilder b;
    const auto tiff =
        b.build({b.rational(282, 300, 1), ExifBuilder::ascii(270, "a long description")},
                {ExifBuilder::undefined(37510, "ASCII\0\0\0order=1")}, {b.long_value(513, 10)});
    for (size_t n = 0; n <= tiff.size(); ++n) {
        // Each prefix gets a vector of its own, so a read past the cut leaves the allocation,
        // where a memory checker can see it.
        const std::vector<uint8_t> cut(tiff.begin(), tiff.begin() + n);
        const auto exif = parse_exif(cut);  // must neither crash nor read past the end
        // Fewer than 8 bytes cannot hold the TIFF header, so there is nothing to parse; longer
        // cuts may go either way.
        if (n < 8) {
            EXPECT_FALSE(exif.has_value());
        }
    }
    // A field claiming four billion values, and one whose values lie past the end.
    auto hostile = tiff;
    const size_t first_entry = 8 + 2;
    // Bytes 4 to 7 of an entry are its value count; all 0xFF reads as 4,294,967,295 in either byte
    // order.
    hostile[first_entry + 4] = hostile[first_entry + 5] = hostile[first_entry + 6] =
        hostile[first_entry + 7] = 0xFF;
    const size_t second_entry = first_entry + 12;
    // Bytes 8 to 11 hold the offset of a value too big for the entry itself. This one becomes at
    // least 0xF0F0, or 61,680, far past the end of so small a block.
    hostile[second_entry + 8] = hostile[second_entry + 9] = 0xF0;
    const auto exif = parse_exif(hostile);
    ASSERT_TRUE(exif.has_value());
    EXPECT_EQ(exif->find(282, ExifDir::Primary), nullptr);
    EXPECT_EQ(exif->find(270, ExifDir::Primary), nullptr);
    EXPECT_NE(exif->find(513, ExifDir::Thumbnail), nullptr);
}

// One directory of 65,535 entries that all point at the same 780 KB value: copied per entry
// that would be 50 GB. What is kept stays bounded, and a small field after them still reads.
TEST(ExifParse, ManyEntriesSharingOneLargeValueKeepABoundedAmount) {
    constexpr uint32_t kEntries = 65535;
    std::vector<uint8_t> tiff = {'I', 'I', 42, 0, 8, 0, 0, 0, 0xFF, 0xFF};
    auto put16 = [&](uint16_t v) { tiff.insert(tiff.end(), {uint8_t(v), uint8_t(v >> 8)}); };
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) tiff.push_back(uint8_t(v >> (8 * i)));
    };
    const uint32_t value_bytes = 780'000;
    // The entries take 786,420 bytes, so the rational sits at 786,434. The shared value runs from
    // 8 to 780,008, over the entries themselves, and so lies wholly inside the block: its range
    // gives no reason to drop it.
    const uint32_t rational_at = 8 + 2 + kEntries * 12 + 4;
    // Stops one entry short of the stated count, leaving the last place for the rational.
    for (uint32_t i = 0; i + 1 < kEntries; ++i) {
        put16(270), put16(kExifUndefined), put32(value_bytes), put32(8);
    }
    put16(282), put16(kExifRational), put32(1), put32(rational_at);
    put32(0);
    put32(300), put32(1);
    ASSERT_EQ(tiff.size(), size_t(rational_at) + 8);
    const auto exif = parse_exif(tiff);
    ASSERT_TRUE(exif.has_value());
    size_t kept = 0;
    for (const auto& f : exif->fields) kept += f.bytes.size();
    // 16 MiB is 16,777,216 bytes, room for 21 copies of the 780,000-byte value but not 22.
    EXPECT_LE(kept, size_t(16) << 20);
    ASSERT_NE(exif->find(282, ExifDir::Primary), nullptr);
    EXPECT_EQ(exif->find(282, ExifDir::Primary)->first_rational(), std::pair(300u, 1u));
}

TEST(ExifParse, LoopingDirectoryOffsetsEnd) {
    ExifBuilder b;
    auto tiff = b.build({b.rational(282, 300, 1)}, {}, {b.long_value(513, 10)});
    // IFD1's next-directory offset points back at IFD0, IFD0's at itself in a second copy.
    const size_t ifd1 = size_t(tiff[8 + 2 + 12]) | size_t(tiff[8 + 2 + 12 + 1]) << 8;
    // IFD1 holds one entry, so its link lies 2 + 12 bytes in; 8 is where IFD0 starts.
    tiff[ifd1 + 2 + 12] = 8;
    EXPECT_TRUE(parse_exif(tiff).has_value());
    auto self = b.build({b.rational(282, 300, 1)});
    self[8 + 2 + 12] = 8;
    EXPECT_TRUE(parse_exif(self).has_value());
    // The Exif pointer aims at IFD0 itself.
    auto exif_loop = b.build({b.rational(282, 300, 1)}, {b.short_value(40961, 1)});
    // The Exif pointer is the second entry of IFD0, and its value starts 8 bytes into that entry.
    exif_loop[8 + 2 + 12 + 8] = 8;
    exif_loop[8 + 2 + 12 + 9] = 0;
    const auto parsed = parse_exif(exif_loop);
    ASSERT_TRUE(parsed.has_value());
    // IFD0 has no tag 40961, so the field could only turn up here if the old Exif directory were
    // still reached.
    EXPECT_EQ(parsed->find(40961, ExifDir::PrimaryExif), nullptr);
}

TEST(ExifFile, FindsTheBlockInJpegPngWebpAndTiff) {
    testing::TempDir dir;
    ExifBuilder b;
    const auto tiff = b.build({b.rational(282, 240, 1)});
    const auto jpeg = testing::encode_jpeg(testing::gradient_image(16, 16));
    ASSERT_TRUE(testing::write_bytes(dir / "a.jpg", testing::jpeg_with_exif(jpeg, tiff)));
    ASSERT_TRUE(testing::write_png(dir / "plain.png", testing::patterned(4, 4, PixelLayout::Rgb8)));
    ASSERT_TRUE(testing::write_bytes(
        dir / "a.png", testing::png_with_exif(testing::read_bytes(dir / "plain.png"), tiff)));
    ASSERT_TRUE(
        testing::write_webp(dir / "plain.webp", testing::patterned(4, 4, PixelLayout::Rgb8)));
    auto webp = testing::read_bytes(dir / "plain.webp");
    const std::vector<uint8_t> chunk = {
        'E', 'X', 'I', 'F', uint8_t(tiff.size()), uint8_t(tiff.size() >> 8), 0, 0};
    webp.insert(webp.end(), chunk.begin(), chunk.end());
    webp.insert(webp.end(), tiff.begin(), tiff.end());
    // RIFF chunks start on even offsets; the pad byte is not counted in the chunk's own size.
    if (tiff.size() % 2) webp.push_back(0);
    // The RIFF size leaves out the first 8 bytes, and must be rewritten after the append so that
    // it covers the new chunk.
    const uint32_t riff = uint32_t(webp.size() - 8);
    for (int i = 0; i < 4; ++i) webp[4 + i] = uint8_t(riff >> (8 * i));
    ASSERT_TRUE(testing::write_bytes(dir / "a.webp", webp));
    ASSERT_TRUE(testing::write_bytes(dir / "a.tif", tiff));

    for (const char* name : {"a.jpg", "a.png", "a.webp", "a.tif"}) {
        const auto exif = read_exif_file((dir / name).string());
        ASSERT_TRUE(exif.has_value()) << name;
        const ExifField* x = exif->find(282, ExifDir::Primary);
        ASSERT_NE(x, nullptr) << name;
        EXPECT_EQ(x->first_rational(), std::pair(240u, 1u)) << name;
    }
    for (const char* name : {"plain.png", "plain.webp", "missing.jpg"}) {
        EXPECT_FALSE(read_exif_file((dir / name).string()).has_value()) << name;
    }
    EXPECT_FALSE(read_exif_file((dir / "a.jpg").string() + ".nope").has_value());
    const auto plain_jpeg = dir / "plain.jpg";
    ASSERT_TRUE(testing::write_bytes(plain_jpeg, jpeg));
    EXPECT_FALSE(read_exif_file(plain_jpeg.string()).has_value());
}

}  // namespace
}  // namespace tvq

namespace tvq {
namespace {

// Random damage to a valid block: every parse ends, and every field it keeps holds exactly
// the bytes its type and count call for.
TEST(ExifParse, DamagedBlocksKeepOnlyConsistentFields) {
    ExifBuilder b(true);
    const auto seed =
        b.build({b.rational(282, 300, 1), ExifBuilder::ascii(270, "description text"),
                 b.short_value(296, 2)},
                {ExifBuilder::undefined(37510, "UNICODE\0order=1|item=2"), b.short_value(40961, 1)},
                {b.long_value(513, 10), b.long_value(514, 20)});
    // The fixed start value makes each run damage the same bytes, so a failing round can be
    // repeated.
    uint32_t state = 7;
    auto next = [&] { return state = state * 1664525u + 1013904223u; };
    // Bytes per value, indexed by TIFF field type 1 to 12; slot 0 is no type. A rational, type 5,
    // with count 1 must hold 8 bytes.
    const size_t sizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
    for (int round = 0; round < 3000; ++round) {
        auto bytes = seed;
        for (int k = 0; k < 1 + round % 6; ++k)
            bytes[next() % bytes.size()] = uint8_t(next() >> 24);
        const auto exif = parse_exif(bytes);
        if (!exif) continue;
        for (const auto& f : exif->fields) {
            // Must stop the test on failure, as the type is the index into the table on the next
            // line.
            ASSERT_LT(f.type, 13);
            EXPECT_EQ(f.bytes.size(), size_t(f.count) * sizes[f.type]);
        }
    }
}

}  // namespace
}  // namespace tvq

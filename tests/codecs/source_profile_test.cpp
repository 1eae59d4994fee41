/*
 * Checks the search for ICC profiles in JPEG and PNG files, and the cache in front of it. Small
 * helpers build the files byte by byte, so a test can put a segment or chunk out of order, cut it
 * short or make it too large. extract_icc_profile searches the file afresh, while
 * source_icc_profile may answer from an entry keyed by path, size and modification time. The cache
 * tests therefore rewrite a file under an unchanged time and compare the two answers.
 */
#include "codecs/source_profile.h"

#include <fcntl.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <cstring>
#include <string>

#include "support/fake_context.h"
#include "support/image_files.h"
#include "support/test_images.h"
#include "support/test_profiles.h"
#include "utils/atomic_file.h"

namespace tvq {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// The view points into the vector and copies nothing, so the vector must outlive it.
std::string_view as_text(const Bytes& v) {
    return {reinterpret_cast<const char*>(v.data()), v.size()};
}

void put_file(const fs::path& path, const Bytes& bytes) {
    // A failed ASSERT returns from this helper alone; the calling test is marked as failed but
    // runs on.
    ASSERT_TRUE(write_file_atomic(path, as_text(bytes)).ok());
}

Bytes app2(uint8_t sequence, uint8_t count, const Bytes& data) {
    // The JPEG length field counts itself (2), the signature with its zero (12), sequence and
    // count (2) and the data, but not the two marker bytes. For 300 bytes of data it is 316,
    // stored as 01 3C. As the field has 16 bits, data may be at most 65,519 bytes.
    const size_t length = data.size() + 16;
    static constexpr char kSignature[] = "ICC_PROFILE";  // with its terminating zero
    Bytes seg;
    seg.reserve(length + 2);
    seg.push_back(0xFF);
    seg.push_back(0xE2);
    seg.push_back(uint8_t(length >> 8));
    seg.push_back(uint8_t(length));
    seg.insert(seg.end(), kSignature, kSignature + sizeof kSignature);
    seg.push_back(sequence);
    seg.push_back(count);
    seg.insert(seg.end(), data.begin(), data.end());
    return seg;
}

// A real JPEG with the given segments inserted after its start-of-image marker.
Bytes jpeg_with_segments(const std::vector<Bytes>& segments) {
    const auto jpeg = testing::encode_jpeg(testing::gradient_image(16, 16), 80, /*subsample=*/true);
    // Without this check, begin() + 2 below would run past the end of an empty encode.
    if (jpeg.size() < 2) {
        ADD_FAILURE() << "TurboJPEG wrote no file";
        return {};
    }
    Bytes out = {0xFF, 0xD8};
    for (const auto& s : segments) out.insert(out.end(), s.begin(), s.end());
    // The encoder's own start-of-image marker is skipped, since out already begins with one.
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

void append_be32(Bytes& out, uint32_t v) {
    // The cast keeps the low eight bits of each shift, so the bytes go out most significant first.
    for (int shift : {24, 16, 8, 0}) out.push_back(uint8_t(v >> shift));
}

void append_png_chunk(Bytes& out, const char* type, const Bytes& data) {
    // A PNG length counts the data alone, not the type or the CRC.
    append_be32(out, uint32_t(data.size()));
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    append_be32(out, 0);  // CRC: the search ignores it
}

Bytes iccp_data(const Bytes& profile) {
    // compressBound gives room for the worst case; compress2 then sets size to the bytes really
    // used, and the buffer is cut down to that.
    uLongf size = compressBound(uLong(profile.size()));
    Bytes z(size);
    EXPECT_EQ(compress2(z.data(), &size, profile.data(), uLong(profile.size()), 9), Z_OK);
    z.resize(size);
    // An iCCP chunk starts with a profile name and its ending zero; the second zero is the
    // compression method, deflate. The zlib stream follows.
    Bytes data = {'I', 'C', 'C', ' ', 'P', 'r', 'o', 'f', 'i', 'l', 'e', 0, 0};
    data.reserve(data.size() + z.size());  // also keeps GCC 12 from a false bounds warning
    data.insert(data.end(), z.begin(), z.end());
    return data;
}

// PNG chunks after the signature and an IHDR; `chunks` are (type, data) in file order.
Bytes png_with_chunks(const std::vector<std::pair<const char*, Bytes>>& chunks) {
    Bytes out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // The header describes a 1 x 1 picture with 8-bit RGB samples. The IDAT data used by the tests
    // is filler, as the search needs the chunk order and not the pixels.
    append_png_chunk(out, "IHDR", Bytes{0, 0, 0, 1, 0, 0, 0, 1, 8, 2, 0, 0, 0});
    for (const auto& [type, data] : chunks) append_png_chunk(out, type, data);
    append_png_chunk(out, "IEND", {});
    return out;
}

TEST(BuiltinSrgbProfile, IsTheStandardProfileByteForByte) {
    const auto profile = builtin_srgb_profile();
    ASSERT_EQ(profile.size(), 3144u);
    // GLib allocates the digest text, so it has to be released with g_free. The comparison is an
    // EXPECT, which lets the test reach that call even when it fails.
    gchar* digest = g_compute_checksum_for_data(G_CHECKSUM_SHA256, profile.data(), profile.size());
    EXPECT_STREQ(digest, "2b3aa1645779a9e634744faf9b01e9102b0c9b88fd6deced7934df86b949af7e");
    g_free(digest);
    EXPECT_EQ(std::memcmp(profile.data() + 36, "acsp", 4), 0);  // ICC header signature
}

TEST(ExtractIccProfile, JoinsJpegChunksInSequenceOrder) {
    testing::TempDir dir;
    const Bytes first = testing::patterned_bytes(300, 1);
    const Bytes second = testing::patterned_bytes(200, 2);
    const auto path = dir / "IMG.JPG";  // any case of the extension
    // Part 2 of 2 stands first in the file, so joining in file order would give the wrong 500
    // bytes.
    put_file(path, jpeg_with_segments({app2(2, 2, second), app2(1, 2, first)}));
    auto profile = extract_icc_profile(path);
    ASSERT_TRUE(profile.has_value());
    Bytes expected = first;
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(*profile, expected);
}

TEST(ExtractIccProfile, GivesNothingForJpegsWithoutAWholeProfile) {
    testing::TempDir dir;
    const Bytes other_app2 = [] {
        // Length 40 covers its own two bytes and the 38 letters. The segment is well formed and
        // has the right marker, but lacks the ICC signature.
        Bytes seg = {0xFF, 0xE2, 0, 40};
        seg.insert(seg.end(), 38, 'x');
        return seg;
    }();
    // In the first case both parts are present and the joined profile is refused for its size: 60
    // + 40 = 100 bytes is too short to count as one.
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"100 bytes in all",
         jpeg_with_segments({app2(1, 2, Bytes(60, 1)), app2(2, 2, Bytes(40, 2))})},
        {"no profile", jpeg_with_segments({})},
        {"another APP2", jpeg_with_segments({other_app2})},
        {"six bytes", Bytes{0xFF, 0xD8, 0xFF, 0xE2, 0, 20}},
        {"segment past the end",
         [] {
             Bytes b = jpeg_with_segments({app2(1, 1, Bytes(500, 3))});
             // The segment runs from byte 2 to byte 522 (2 + 2 + 518 would be its end if it held
             // 502 bytes; with 500 it ends at 520), so a file of 400 bytes ends inside it.
             b.resize(400);
             return b;
         }()},
    };
    for (const auto& [name, bytes] : cases) {
        const auto path = dir / "case.jpeg";
        // The cases can share one path because extract_icc_profile does not go through the cache.
        put_file(path, bytes);
        EXPECT_FALSE(extract_icc_profile(path).has_value()) << name;
    }
}

TEST(ExtractIccProfile, StopsTheJpegWalkAtTheScan) {
    testing::TempDir dir;
    Bytes bytes = jpeg_with_segments({});
    const Bytes late = app2(1, 1, Bytes(500, 3));
    // The last two bytes are the end-of-image marker, so the segment lands just before it. It
    // would be accepted ahead of the scan, which leaves its position as the reason for finding
    // nothing.
    bytes.insert(bytes.end() - 2, late.begin(), late.end());  // after the scan data
    const auto path = dir / "late.jpg";
    put_file(path, bytes);
    EXPECT_FALSE(extract_icc_profile(path).has_value());
}

TEST(ExtractIccProfile, InflatesThePngProfileBeforeTheImageData) {
    testing::TempDir dir;
    const Bytes profile = testing::patterned_bytes(5000);
    const auto before = dir / "before.png";
    put_file(before,
             png_with_chunks(
                 {{"gAMA", Bytes(4, 0)}, {"iCCP", iccp_data(profile)}, {"IDAT", Bytes(10, 0)}}));
    auto found = extract_icc_profile(before);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, profile);

    const auto after = dir / "after.PNG";
    // The same valid chunk is ignored once image data has come first, and the upper-case extension
    // must not be what hides it.
    put_file(after, png_with_chunks({{"IDAT", Bytes(10, 0)}, {"iCCP", iccp_data(profile)}}));
    EXPECT_FALSE(extract_icc_profile(after).has_value());
}

TEST(ExtractIccProfile, RefusesBrokenOrOversizedPngProfiles) {
    testing::TempDir dir;
    Bytes broken = iccp_data(testing::patterned_bytes(5000));
    // The name and its zero survive the cut, so the failure comes from the zlib stream ending
    // early.
    broken.resize(broken.size() / 2);
    Bytes no_zero(20, 'a');
    // Inflates past the largest profile a print file can carry, from a file of a few KiB.
    const Bytes bomb = iccp_data(Bytes(kMaxInflatedIccProfile + 1, 0));
    // Zeros compress extremely well; this makes sure the limit is tested on the inflated size and
    // not on the size of the file.
    ASSERT_LT(bomb.size(), 100'000u);
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"truncated stream", png_with_chunks({{"iCCP", broken}})},
        {"no name end", png_with_chunks({{"iCCP", no_zero}})},
        {"oversized", png_with_chunks({{"iCCP", bomb}})},
        {"not a PNG", Bytes(64, 'p')},
    };
    for (const auto& [name, bytes] : cases) {
        const auto path = dir / "case.png";
        put_file(path, bytes);
        EXPECT_FALSE(extract_icc_profile(path).has_value()) << name;
    }
    const auto largest = dir / "largest.png";
    // The limit itself is still allowed: kMaxInflatedIccProfile bytes pass, and one more is
    // refused above.
    put_file(largest, png_with_chunks({{"iCCP", iccp_data(Bytes(kMaxInflatedIccProfile, 0))}}));
    auto found = extract_icc_profile(largest);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->size(), kMaxInflatedIccProfile);
}

TEST(ExtractIccProfile, IgnoresOtherFormatsAndMissingFiles) {
    testing::TempDir dir;
    const Bytes with_profile = jpeg_with_segments({app2(1, 1, Bytes(500, 3))});
    // The content is a valid JPEG with a profile each time, so the name alone decides. A bare
    // ".jpg" counts as a name without an extension, and for "photo.jpg.txt" the last extension is
    // what matters.
    for (const char* name : {"photo.webp", "photo.heic", "photo", ".jpg", "photo.jpg.txt"}) {
        put_file(dir / name, with_profile);
        EXPECT_FALSE(extract_icc_profile(dir / name).has_value()) << name;
    }
    EXPECT_FALSE(extract_icc_profile(dir / "missing.jpg").has_value());
    EXPECT_FALSE(extract_icc_profile(dir / "missing.tif").has_value());
    EXPECT_FALSE(source_icc_profile(dir / "missing.jpg").has_value());
}

// Rewrites a file with new content but keeps its modification time.
void rewrite_keeping_mtime(const fs::path& path, const Bytes& bytes) {
    struct stat st {};
    // The times are taken before writing, because put_file gives the file a new modification time.
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    put_file(path, bytes);
    const timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(SourceIccProfile, CachesByPathSizeAndModificationTime) {
    testing::TempDir dir;
    const auto path = dir / "cached.jpg";
    const Bytes a = testing::patterned_bytes(500, 1);
    const Bytes b = testing::patterned_bytes(500, 2);
    put_file(path, jpeg_with_segments({app2(1, 1, a)}));
    EXPECT_EQ(source_icc_profile(path), a);

    // Same size and time: the cached answer, not the new content.
    rewrite_keeping_mtime(path, jpeg_with_segments({app2(1, 1, b)}));
    EXPECT_EQ(source_icc_profile(path), a);
    EXPECT_EQ(extract_icc_profile(path), b);

    // Another size: searched again.
    const Bytes c = testing::patterned_bytes(600, 3);
    // The time is still the old one, so the 100 extra bytes are what makes the cached entry stale.
    rewrite_keeping_mtime(path, jpeg_with_segments({app2(1, 1, c)}));
    EXPECT_EQ(source_icc_profile(path), c);
}

TEST(SourceIccProfile, FromTheBytesReadForTheDecoder) {
    testing::TempDir dir;
    const auto path = dir / "read_once.jpg";
    const Bytes a = testing::patterned_bytes(500, 4);
    const Bytes file = jpeg_with_segments({app2(1, 1, a)});
    put_file(path, file);
    // The search runs on the bytes given, not on the file: here they hold another profile.
    const Bytes b = testing::patterned_bytes(500, 5);
    const Bytes same_length = jpeg_with_segments({app2(1, 1, b)});
    // Equal length is what lets the answer from these bytes be stored for the file on disk.
    ASSERT_EQ(same_length.size(), file.size());
    EXPECT_EQ(source_icc_profile(path, same_length), b);
    // ...and the answer is cached for the file as it is now.
    EXPECT_EQ(source_icc_profile(path), b);

    // Bytes of another length than the file: answered from them, but not cached.
    const auto other = dir / "changed.jpg";
    put_file(other, file);
    const Bytes longer = jpeg_with_segments({app2(1, 1, testing::patterned_bytes(600, 6))});
    EXPECT_EQ(source_icc_profile(other, longer), testing::patterned_bytes(600, 6));
    // The file still holds the first profile. Getting it here shows that the answer from the
    // longer bytes was not stored under this path.
    EXPECT_EQ(source_icc_profile(other), a);
}

TEST(SourceIccProfile, CachesNothingToo) {
    testing::TempDir dir;
    const auto path = dir / "plain.jpg";
    // The 520 bytes are a 2-byte marker and a length of 0x0206 = 518, which includes the length
    // field itself.
    Bytes app5(520, 0);  // length 518: 516 bytes of padding
    app5[0] = 0xFF;
    app5[1] = 0xE5;
    app5[2] = 0x02;
    app5[3] = 0x06;
    const Bytes padded = jpeg_with_segments({app5});
    put_file(path, padded);
    EXPECT_FALSE(source_icc_profile(path).has_value());
    // The same size with a profile in place of the padding segment.
    const Bytes with_profile = jpeg_with_segments({app2(1, 1, Bytes(502, 9))});
    ASSERT_EQ(with_profile.size(), padded.size());
    rewrite_keeping_mtime(path, with_profile);
    // Finding no profile is an answer that is kept as well: the file now has one, as the direct
    // search below confirms, but its size and time are unchanged.
    EXPECT_FALSE(source_icc_profile(path).has_value());
    EXPECT_TRUE(extract_icc_profile(path).has_value());
}

}  // namespace
}  // namespace tvq

/*
 * Finds the ICC profile embedded in an image, with the parser chosen by file extension, and
 * remembers the answer per path. The source_icc_profile overloads all lead to cached_profile,
 * which compares the file's size and modification time with the stored entry and, on a mismatch,
 * searches the bytes at hand or the file itself. Finding no profile is an answer too and is cached
 * like one. The mutex guards only the map, so a slow search does not hold up other threads.
 */
#include "codecs/source_profile.h"

#include <sys/stat.h>
#include <tiffio.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "codecs/tiff_messages.h"
#include "resources/srgb_icc_profile.h"
#include "utils/atomic_file.h"
#include "utils/paths.h"

namespace tvq {
namespace {

constexpr size_t kIccHeaderSize = 128;

uint32_t be16(const uint8_t* p) {
    return uint32_t(p[0]) << 8 | p[1];
}
uint32_t be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

std::optional<IccProfile> profile_from_jpeg(std::string_view file) {
    const auto* d = reinterpret_cast<const uint8_t*>(file.data());
    const size_t n = file.size();
    if (n < 7) return std::nullopt;

    // Points into the caller's file bytes; nothing is copied until the chunks are in order.
    struct Chunk {
        uint8_t sequence;
        const uint8_t* data;
        size_t size;
    };
    std::vector<Chunk> chunks;
    size_t pos = 2;
    // Walks the segments that follow the two-byte start marker. Four readable bytes cover a marker
    // and its length. Anything malformed ends the walk but keeps the chunks found so far.
    while (pos + 4 <= n && d[pos] == 0xFF) {
        const uint8_t marker = d[pos + 1];
        if (marker == 0xD9 || marker == 0xDA) break;
        const size_t length = be16(d + pos + 2);
        // The length counts its own two bytes, so less than 2 would make payload_size wrap around.
        // With pos 20 and length 16, the payload is the 14 bytes from 24 and the next segment
        // starts at 38.
        if (length < 2) break;
        const size_t end = pos + 2 + length;
        if (end > n) break;
        const uint8_t* payload = d + pos + 4;
        const size_t payload_size = length - 2;
        // Twelve bytes are compared, so the literal's closing zero is part of the match. The
        // sequence number and the chunk count follow, and the profile data starts at byte 14.
        if (marker == 0xE2 && payload_size > 14 && std::memcmp(payload, "ICC_PROFILE", 12) == 0) {
            chunks.push_back({payload[12], payload + 14, payload_size - 14});
        }
        pos = end;
    }
    if (chunks.empty()) return std::nullopt;
    // A profile too big for one segment is split over several, which may stand out of order in the
    // file. Chunks with equal numbers keep their file order.
    std::stable_sort(chunks.begin(), chunks.end(),
                     [](const Chunk& a, const Chunk& b) { return a.sequence < b.sequence; });
    size_t total = 0;
    for (const auto& c : chunks) total += c.size;
    if (total < kIccHeaderSize) return std::nullopt;
    IccProfile profile;
    profile.reserve(total);
    for (const auto& c : chunks) profile.insert(profile.end(), c.data, c.data + c.size);
    return profile;
}

// Inflates a zlib stream, refusing output beyond `limit` so a small file cannot claim
// gigabytes of memory.
std::optional<IccProfile> inflate_capped(const uint8_t* data, size_t size, size_t limit) {
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) return std::nullopt;
    IccProfile out;
    // Starts at four times the input but at least 4096 bytes, and never above the limit: 1000
    // bytes in gives 4096, 10,000 gives 40,000. The loop doubles it when full.
    out.resize(std::min<size_t>(limit, std::max<size_t>(size * 4, 4096)));
    zs.next_in = const_cast<Bytef*>(data);
    zs.avail_in = static_cast<uInt>(std::min<size_t>(size, UINT32_MAX));
    int rc = Z_OK;
    size_t produced = 0;
    for (;;) {
        if (produced == out.size()) {
            // Full at the limit with the stream not yet ended: the profile is refused, not cut
            // short.
            if (out.size() >= limit) {
                rc = Z_MEM_ERROR;
                break;
            }
            out.resize(std::min(limit, out.size() * 2));
        }
        zs.next_out = out.data() + produced;
        zs.avail_out = static_cast<uInt>(std::min<size_t>(out.size() - produced, UINT32_MAX));
        const size_t before = zs.avail_out;
        rc = inflate(&zs, Z_NO_FLUSH);
        // zlib counts avail_out down, so the difference is what this call wrote.
        produced += before - zs.avail_out;
        if (rc == Z_STREAM_END) break;
        if (rc != Z_OK) break;
        // All input is used and inflate still had room to write, so no more output can come. With
        // a full buffer, output may still be pending and the loop goes on.
        if (zs.avail_in == 0 && zs.avail_out != 0) {
            rc = Z_DATA_ERROR;  // truncated stream
            break;
        }
    }
    inflateEnd(&zs);
    // Only a stream that reached its end counts; partial output is dropped.
    if (rc != Z_STREAM_END) return std::nullopt;
    out.resize(produced);
    return out;
}

std::optional<IccProfile> profile_from_png(std::string_view file) {
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    const auto* d = reinterpret_cast<const uint8_t*>(file.data());
    const size_t n = file.size();
    if (n <= 20 || std::memcmp(d, kSignature, 8) != 0) return std::nullopt;
    size_t pos = 8;
    // Twelve bytes are a chunk's length, type and checksum without any data. Testing pos <= n
    // first keeps the unsigned subtraction from wrapping when a false length has carried pos past
    // the end.
    while (pos <= n && n - pos >= 12) {
        const size_t length = be32(d + pos);
        const uint8_t* type = d + pos + 4;
        const uint8_t* data = d + pos + 8;
        // The length comes from the file and may exceed it, so the search for the zero is held to
        // the bytes present.
        const size_t available = std::min(length, n - pos - 8);
        // The profile chunk must precede the image data, so there is no point in looking further.
        if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0) break;
        if (std::memcmp(type, "iCCP", 4) == 0 && available >= 3) {
            const auto* zero = static_cast<const uint8_t*>(std::memchr(data, 0, available));
            if (zero) {
                // Bytes left after the zero that ends the name. With 50 available and the zero at
                // index 3, after is 46: one method byte, then 45 bytes of zlib data from index 5.
                const size_t after = available - size_t(zero - data) - 1;
                // The byte after the name is the compression method (always zlib).
                if (after >= 2) return inflate_capped(zero + 2, after - 1, kMaxInflatedIccProfile);
            }
        }
        pos += 12 + length;
    }
    return std::nullopt;
}

std::optional<IccProfile> profile_from_tiff(const std::filesystem::path& path) {
    TiffMessages messages;
    if (!messages.options()) return std::nullopt;
    // "m": read through buffers, not a mapping: a source truncated meanwhile by another program
    // would otherwise end the process with SIGBUS.
    auto fd = open_regular_file(path, kMaxImageFileBytes);
    if (!fd) return std::nullopt;
    TIFF* tif = TIFFFdOpenExt(fd->get(), path.c_str(), "rm", messages.options());
    if (!tif) return std::nullopt;
    fd->release();  // TIFFClose closes it
    std::optional<IccProfile> result;
    uint32_t count = 0;
    void* data = nullptr;
    if (TIFFGetField(tif, TIFFTAG_ICCPROFILE, &count, &data) == 1 && data &&
        count >= kIccHeaderSize) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        // The data belongs to libtiff and goes away with TIFFClose, so it is copied first.
        result.emplace(bytes, bytes + count);
    }
    TIFFClose(tif);
    return result;
}

struct CacheEntry {
    std::optional<IccProfile> profile;
    off_t size;
    timespec mtime;
};

struct Cache {
    std::mutex mutex;
    std::unordered_map<std::string, CacheEntry> entries;
};

// Never destroyed, so a thread still running during exit finds the map and mutex intact.
Cache& cache() {
    static Cache* instance = new Cache;  // lives until the process ends
    return *instance;
}

}  // namespace

std::optional<IccProfile> extract_icc_profile(const std::filesystem::path& source) {
    try {
        const std::string ext = path_extension_lower(source.native()).value_or("");
        if (ext == "tif" || ext == "tiff") return profile_from_tiff(source);
        const bool jpeg = ext == "jpg" || ext == "jpeg";
        if (!jpeg && ext != "png") return std::nullopt;
        auto file = read_file(source, kMaxImageFileBytes);
        if (!file) return std::nullopt;
        return jpeg ? profile_from_jpeg(*file) : profile_from_png(*file);
    } catch (const std::exception&) {
        return std::nullopt;  // out of memory for a huge file: no profile
    }
}

namespace {

// extract_icc_profile from the file's bytes at hand, where its format is searched in memory.
std::optional<IccProfile> extract_from(const std::filesystem::path& source,
                                       std::optional<std::span<const uint8_t>> file) {
    if (!file) return extract_icc_profile(source);
    try {
        const std::string ext = path_extension_lower(source.native()).value_or("");
        const std::string_view text(reinterpret_cast<const char*>(file->data()), file->size());
        if (ext == "jpg" || ext == "jpeg") return profile_from_jpeg(text);
        if (ext == "png") return profile_from_png(text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    // TIFF is searched through libtiff from the path, even when bytes are at hand.
    return extract_icc_profile(source);
}

// `file` holds the file's bytes as far as the search needs them, read when it was `file_size`
// long; the answer is kept only if the file still is.
std::optional<IccProfile> cached_profile(const std::filesystem::path& source,
                                         std::optional<std::span<const uint8_t>> file,
                                         uint64_t file_size) {
    struct stat st {};
    // Without a size and time there is nothing to check an entry against, so the answer is not
    // cached.
    if (::stat(source.c_str(), &st) != 0) return extract_from(source, file);
    const std::string& key = source.native();
    Cache& c = cache();
    try {
        std::lock_guard lock(c.mutex);
        auto it = c.entries.find(key);
        // Size, seconds and nanoseconds must all match; otherwise the entry is stale and gets
        // replaced below.
        if (it != c.entries.end() && it->second.size == st.st_size &&
            it->second.mtime.tv_sec == st.st_mtim.tv_sec &&
            it->second.mtime.tv_nsec == st.st_mtim.tv_nsec) {
            return it->second.profile;
        }
    } catch (const std::exception&) {
        return extract_from(source, file);
    }
    // Runs without the lock, so two threads may search the same file at once and the later one
    // overwrites the entry. As st was taken before the search, a change made to the file meanwhile
    // shows up as a mismatch on the next request.
    auto profile = extract_from(source, file);
    // Bytes read before the file changed: not what the file now holds.
    if (file && uint64_t(st.st_size) != file_size) return profile;
    try {
        std::lock_guard lock(c.mutex);
        c.entries.insert_or_assign(key, CacheEntry{profile, st.st_size, st.st_mtim});
    } catch (const std::exception&) {
        // Not cached: the next request searches the file again.
    }
    return profile;
}

}  // namespace

std::optional<IccProfile> source_icc_profile(const std::filesystem::path& source) {
    // With no bytes handed over, the size is not looked at.
    return cached_profile(source, std::nullopt, 0);
}

std::optional<IccProfile> source_icc_profile(const std::filesystem::path& source,
                                             std::span<const uint8_t> file) {
    return cached_profile(source, file, file.size());
}

std::optional<IccProfile> source_icc_profile(const SourceFile& source) {
    // Passes the recorded file size, not the length of the bytes, which may be only the file's
    // beginning.
    return cached_profile(source.path, source.data(), source.file_size);
}

std::span<const uint8_t> builtin_srgb_profile() {
    return resources::srgb_icc_profile();
}

}  // namespace tvq

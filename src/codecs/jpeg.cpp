/*
 * Wraps TurboJPEG for whole images in memory and edits the segments of finished JPEG bytes.
 * Decoding reads the header, checks the memory, allocates, then tries the parallel band decoder
 * before the serial one. Encoding validates its input and copies the library's output into a
 * vector. The density and profile functions work on the marker segments alone, so they also accept
 * a header without its scan data. Each call makes its own TurboJPEG handle, and no state is shared
 * between calls.
 */
#include "codecs/jpeg.h"

#include <turbojpeg.h>

#include <cstring>
#include <new>
#include <string>

#include "codecs/decoders.h"
#include "codecs/jpeg_bands.h"
#include "utils/memory_budget.h"
#include "utils/numbers.h"

namespace tvq {

using namespace decode_detail;

namespace {

constexpr size_t kIccChunkData = 65519;  // 65,535 − 2 (length) − 12 ("ICC_PROFILE\0") − 2
constexpr uint8_t kIccSignature[12] = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0};

Failure compress_failure(const std::string& cause) {
    return Failure{"turbojpeg compress failed: " + cause};
}

// Owns the handle and the output buffer that tjCompress2 allocates. That buffer belongs to the
// library's allocator, so it is released with tjFree on every way out.
struct Compressor {
    tjhandle handle = tjInitCompress();
    unsigned char* out = nullptr;
    ~Compressor() {
        if (out) tjFree(out);
        if (handle) tjDestroy(handle);
    }
};

struct TjHandle {
    tjhandle handle = tjInitDecompress();
    ~TjHandle() {
        if (handle) tjDestroy(handle);
    }
    // Copies the text, because the library's message lives in the handle and the Failure outlives
    // it.
    std::string error() const { return tjGetErrorStr2(handle); }
};

}  // namespace

Result<ImageSize> read_jpeg_header(std::span<const uint8_t> jpeg) {
    TjHandle tj;
    if (!tj.handle) return Failure{tjGetErrorStr2(nullptr)};
    int w = 0, h = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(tj.handle, jpeg.data(), static_cast<unsigned long>(jpeg.size()), &w, &h,
                            &subsampling, &colorspace) != 0) {
        return Failure{tj.error()};
    }
    return ImageSize{uint32_t(w), uint32_t(h)};
}

Result<DecodedImage> decode_jpeg_turbo(std::span<const uint8_t> jpeg, int denominator) {
    TjHandle tj;
    if (!tj.handle) return Failure{tjGetErrorStr2(nullptr)};
    int w = 0, h = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(tj.handle, jpeg.data(), static_cast<unsigned long>(jpeg.size()), &w, &h,
                            &subsampling, &colorspace) != 0) {
        return Failure{tj.error()};
    }
    if (denominator != 1 && denominator != 2 && denominator != 4 && denominator != 8) {
        return Failure{"Unsupported scaling factor"};
    }
    // Rounds up, as TurboJPEG's own scaled sizes do: a width of 1001 at 1/8 gives (1001 + 7) / 8 =
    // 126. The sum is taken in 64 bits so it cannot wrap.
    const uint32_t sw = uint32_t((uint64_t(w) + denominator - 1) / denominator);
    const uint32_t sh = uint32_t((uint64_t(h) + denominator - 1) / denominator);
    const uint64_t bytes = uint64_t(sw) * sh * 3;
    // Checked before allocating, since a large allocation can succeed and only run short once its
    // pages are written.
    if (!fits_available_memory(bytes)) {
        return Failure{"Not enough memory to decode a " + uint_text(uint32_t(w)) + " x " +
                       uint_text(uint32_t(h)) + " JPEG (" + uint_text(bytes) + " bytes)"};
    }
    DecodedImage img;
    if (auto st = allocate(img, sw, sh, PixelLayout::Rgb8); !st) return st.failure();
    // A file with restart markers at MCU-row starts decodes in bands on the pool.
    if (decode_jpeg_in_bands(jpeg, denominator, img.samples.data(), sw, sh)) return img;
    // A warning (truncated or corrupt data) fails the decode anyway; stop at the first one
    // instead of decoding the rest. Hostile progressive files are cut off at 500 scans.
    if (tjDecompress2(tj.handle, jpeg.data(), static_cast<unsigned long>(jpeg.size()),
                      img.samples.data(), int(sw), int(sw * 3), int(sh), TJPF_RGB,
                      TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS) != 0) {
        return Failure{tj.error()};
    }
    return img;
}

Result<std::vector<uint8_t>> encode_jpeg(const RgbImage& image, uint8_t quality) {
    if (auto checked = check_jpeg_quality(quality); !checked) return checked.failure();
    // The row pitch is passed as an int: a width of 715,827,882 gives 2,147,483,646 bytes, and one
    // more pixel would overflow. The sample count must match exactly, as the library reads by the
    // dimensions without knowing the buffer's length.
    if (image.width > uint32_t(INT32_MAX / 3) || image.height > uint32_t(INT32_MAX) ||
        image.samples.size() != size_t(image.width) * image.height * 3) {
        return compress_failure("Invalid argument");
    }
    Compressor c;
    if (!c.handle) return compress_failure(tjGetErrorStr2(nullptr));
    unsigned long size = 0;
    if (tjCompress2(c.handle, image.samples.data(), int(image.width), int(image.width * 3),
                    int(image.height), TJPF_RGB, &c.out, &size, TJSAMP_420, quality, 0) != 0) {
        return compress_failure(tjGetErrorStr2(c.handle));
    }
    try {
        // The copy is made before Compressor frees the library's buffer at the end of the scope.
        return std::vector<uint8_t>(c.out, c.out + size);
    } catch (const std::bad_alloc&) {
        return compress_failure("Insufficient memory");
    }
}

Status check_jpeg_quality(uint8_t quality) {
    // TurboJPEG 2.1 clamps an out-of-range quality silently; the format allows only 1..100.
    if (quality < 1 || quality > 100) return compress_failure("Quality must be between 1 and 100");
    return ok_status();
}

void set_jfif_density(std::vector<uint8_t>& jpeg, uint32_t dpi) {
    const size_t n = jpeg.size();
    // 20 bytes is the least that can hold the start marker (2), the APP0 marker (2) and a JFIF
    // segment of 16 bytes.
    if (n < 20 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) return;
    size_t pos = 2;
    while (pos + 4 <= n && jpeg[pos] == 0xFF) {
        const uint8_t marker = jpeg[pos + 1];
        // After the start of scan comes entropy-coded data, which cannot be walked by segment
        // lengths, so the search ends there or at the end of the image.
        if (marker == 0xDA || marker == 0xD9) return;
        const size_t length = size_t(jpeg[pos + 2]) << 8 | jpeg[pos + 3];
        // The length counts its own two bytes but not the marker. Both tests together keep the
        // writes up to pos + 15 inside the segment and the buffer. The comparison covers five
        // bytes, with the closing zero.
        if (marker == 0xE0 && length >= 16 && pos + 2 + length <= n &&
            std::memcmp(&jpeg[pos + 4], "JFIF", 5) == 0) {
            // Both axes get the same value, high byte first: 300 is written as 0x01 0x2C.
            const uint8_t hi = uint8_t(dpi >> 8), lo = uint8_t(dpi);
            jpeg[pos + 11] = 1;  // dots per inch
            jpeg[pos + 12] = hi;
            jpeg[pos + 13] = lo;
            jpeg[pos + 14] = hi;
            jpeg[pos + 15] = lo;
            return;
        }
        pos += 2 + length;
    }
}

std::vector<uint8_t> embed_icc_profile(std::span<const uint8_t> jpeg,
                                       std::span<const uint8_t> profile) {
    if (profile.empty() || profile.size() > kMaxJpegIccProfileSize || jpeg.size() < 2) {
        return std::vector<uint8_t>(jpeg.begin(), jpeg.end());
    }
    // Rounds up: a profile of 70,000 bytes takes two chunks, of 65,519 and 4,481 bytes. The size
    // check above keeps the count within 255, so it fits the single byte written for it.
    const size_t chunks = (profile.size() + kIccChunkData - 1) / kIccChunkData;
    std::vector<uint8_t> out;
    // Each chunk adds 18 bytes to its data: 2 for the marker and 16 for the length, signature and
    // numbering.
    out.reserve(jpeg.size() + profile.size() + chunks * 18);
    out.insert(out.end(), jpeg.begin(), jpeg.begin() + 2);
    for (size_t k = 0; k < chunks; ++k) {
        const size_t first = k * kIccChunkData;
        const size_t size = std::min(kIccChunkData, profile.size() - first);
        // The length field counts itself, so a full chunk gives 65,519 + 16 = 65,535, the most two
        // bytes can hold.
        const size_t length = size + 16;
        out.push_back(0xFF);
        out.push_back(0xE2);
        out.push_back(uint8_t(length >> 8));
        out.push_back(uint8_t(length));
        out.insert(out.end(), std::begin(kIccSignature), std::end(kIccSignature));
        // Chunks are numbered from 1, and each also carries the total, so that a reader can put
        // the profile together again.
        out.push_back(uint8_t(k + 1));
        out.push_back(uint8_t(chunks));
        out.insert(out.end(), profile.begin() + first, profile.begin() + first + size);
    }
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

}  // namespace tvq

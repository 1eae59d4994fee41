/*
 * Decodes a JPEG held whole in memory to packed 8-bit RGB, or reads just its pixel size. A decode
 * reads the header, works out the scaled size, checks the memory budget, allocates, then tries the
 * band decoder and falls back to one serial TurboJPEG call. Each call has its own TurboJPEG
 * handle, so no state is shared between calls.
 */
#include "codecs/jpeg_load.h"

#include <turbojpeg.h>

#include <new>
#include <string>

#include "codecs/decoders.h"
#include "utils/memory_budget.h"
#include "utils/numbers.h"

namespace tvq {

using namespace decode_detail;

namespace {

struct TjHandle {
    tjhandle handle = tjInitDecompress();
    ~TjHandle() {
        if (handle) tjDestroy(handle);
    }
    std::string error() const { return tjGetErrorStr2(handle); }
};

}  // namespace

Result<ImageSize> jpeg_load_header(std::span<const uint8_t> jpeg) {
    TjHandle tj;
    // Without a handle the message has to come from TurboJPEG's global error, which a null handle
    // selects.
    if (!tj.handle) return Failure{tjGetErrorStr2(nullptr)};
    int w = 0, h = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(tj.handle, jpeg.data(), static_cast<unsigned long>(jpeg.size()), &w, &h,
                            &subsampling, &colorspace) != 0) {
        return Failure{tj.error()};
    }
    return ImageSize{uint32_t(w), uint32_t(h)};
}

Result<DecodedImage> jpeg_load(std::span<const uint8_t> jpeg, int denominator) {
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
    // Rounds up, so a partial last block still gets its pixel: 1001 wide at 1/8 gives (1001 + 7) /
    // 8 = 126. The 64-bit sums keep the addition and the byte count from overflowing.
    const uint32_t sw = uint32_t((uint64_t(w) + denominator - 1) / denominator);
    const uint32_t sh = uint32_t((uint64_t(h) + denominator - 1) / denominator);
    const uint64_t bytes = uint64_t(sw) * sh * 3;
    if (!fits_available_memory(bytes)) {
        return Failure{"Not enough memory to decode a " + uint_text(uint32_t(w)) + " x " +
                       uint_text(uint32_t(h)) + " JPEG (" + uint_text(bytes) + " bytes)"};
    }
    DecodedImage img;
    if (auto st = allocate(img, sw, sh, PixelLayout::Rgb8); !st) return st.failure();
    // A file with restart markers at MCU-row starts decodes in bands on the pool.
    if (jpeg_load_in_bands(jpeg, denominator, img.samples.data(), sw, sh)) return img;
    // A warning (truncated or corrupt data) fails the decode anyway; stop at the first one
    // instead of decoding the rest. Hostile progressive files are cut off at 500 scans.
    if (tjDecompress2(tj.handle, jpeg.data(), static_cast<unsigned long>(jpeg.size()),
                      img.samples.data(), int(sw), int(sw * 3), int(sh), TJPF_RGB,
                      TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS) != 0) {
        return Failure{tj.error()};
    }
    return img;
}

}  // namespace tvq

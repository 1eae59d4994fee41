/*
 * Holds the steps a decoder takes between reading a header and writing pixels. The size goes
 * through the empty and limit checks, channels and bits are mapped to a layout, and the sample
 * buffer is then sized from that layout. Refusals come back as values, and nothing is kept between
 * calls.
 */
#include "codecs/decoders.h"

#include <cerrno>
#include <new>
#include <string>

#include "utils/atomic_file.h"
#include "utils/memory_budget.h"
#include "utils/numbers.h"
#include "utils/paths.h"

namespace tvq::decode_detail {

Status check_decode_limit(uint32_t width, uint32_t height, uint64_t bytes_per_pixel) {
    // Sides up to 2^32 - 1 of 8-byte pixels pass 64 bits: such a count stays at the limit.
    const uint64_t bytes = image_bytes(width, height, bytes_per_pixel);
    // The limit itself passes: 16384 x 8192 pixels of 4 bytes are exactly 536,870,912 bytes, and
    // one more row is refused.
    if (bytes <= kDecodeLimitBytes) return ok_status();
    const std::string need =
        bytes == UINT64_MAX ? "more than 2^64 bytes" : uint_text(bytes) + " bytes";
    return Failure{"The image is too large to decode: " + uint_text(width) + " x " +
                   uint_text(height) + " pixels need " + need + ", above the limit of " +
                   uint_text(kDecodeLimitBytes) + " bytes"};
}

Status check_nonempty(uint32_t width, uint32_t height) {
    if (width == 0 || height == 0) return Failure{"The image has no pixels (zero width or height)"};
    return ok_status();
}

Status allocate(DecodedImage& img, uint32_t width, uint32_t height, PixelLayout layout) {
    // The fields are set before the size is worked out, because bytes_per_pixel() is asked of this
    // same image.
    img.width = width;
    img.height = height;
    img.layout = layout;
    try {
        const uint64_t bytes = image_bytes(width, height, img.bytes_per_pixel());
        // The cast below would cut short a count that size_t cannot hold; thrown here, it ends in
        // the same failure as a resize that runs out of memory.
        if (bytes > SIZE_MAX - 1) throw std::bad_alloc();
        img.samples.resize(size_t(bytes));
    } catch (const std::bad_alloc&) {
        img.samples = SampleBuffer();
        return Failure{"Out of memory for a " + uint_text(width) + " x " + uint_text(height) +
                       " image"};
    }
    return ok_status();
}

std::optional<PixelLayout> integer_layout(int channels, int bits) {
    // Checked first, since from here on anything but 16 would count as 8 bits.
    if (bits != 8 && bits != 16) return std::nullopt;
    const bool wide = bits == 16;
    switch (channels) {
        case 1:
            return wide ? PixelLayout::Grey16 : PixelLayout::Grey8;
        case 2:
            return wide ? PixelLayout::GreyAlpha16 : PixelLayout::GreyAlpha8;
        case 3:
            return wide ? PixelLayout::Rgb16 : PixelLayout::Rgb8;
        case 4:
            return wide ? PixelLayout::Rgba16 : PixelLayout::Rgba8;
        default:
            return std::nullopt;
    }
}

Result<FilePtr> open_buffered(std::string_view path) {
    return open_regular_stream(std::string(path), kMaxImageFileBytes);
}

}  // namespace tvq::decode_detail

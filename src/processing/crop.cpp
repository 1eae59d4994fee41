/*
 * Cuts a rectangle out of an image row by row, clamping the start before the size so that the
 * subtractions cannot wrap below zero.
 */
#include "processing/crop.h"

#include <algorithm>
#include <cstring>

namespace tvq {

DecodedImage crop_image(const DecodedImage& image, uint32_t x, uint32_t y, uint32_t width,
                        uint32_t height) {
    DecodedImage out;
    out.layout = image.layout;
    // With an image 100 wide, x 90 and width 30 give 10 columns; x 120 becomes 100 and gives none.
    x = std::min(x, image.width);
    y = std::min(y, image.height);
    out.width = std::min(width, image.width - x);
    out.height = std::min(height, image.height - y);
    const size_t bpp = image.bytes_per_pixel();
    const size_t src_stride = size_t(image.width) * bpp, row_bytes = size_t(out.width) * bpp;
    out.samples.resize(row_bytes * out.height);
    for (uint32_t r = 0; r < out.height; ++r) {
        std::memcpy(out.samples.data() + r * row_bytes,
                    image.samples.data() + (size_t(y) + r) * src_stride + size_t(x) * bpp,
                    row_bytes);
    }
    return out;
}

}  // namespace tvq

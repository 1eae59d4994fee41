#include "processing/stretch_wrap.h"

#include <cstring>

namespace tvq {

void stretch_wrap_into(const WrapTarget& target, const RgbImage& image, uint32_t border) {
    const uint32_t w = image.width, h = image.height;
    const uint32_t m = effective_border(w, h, border);
    if (!wrap_detail::fits(target, w, h, m)) return;
    if (m == 0) {
        for (uint32_t y = 0; y < h; ++y) {
            std::memcpy(wrap_detail::region_row(target, y), image.row(y), image.stride());
        }
        return;
    }
    for (uint32_t y = 0; y < h; ++y) {
        uint8_t* row = wrap_detail::region_row(target, uint64_t(m) + y);
        const uint8_t* src = image.row(y);
        wrap_detail::fill_pixels(row, m, src);
        std::memcpy(row + size_t(m) * 3, src, image.stride());
        wrap_detail::fill_pixels(row + (size_t(m) + w) * 3, m, src + (size_t(w) - 1) * 3);
    }
    const size_t row_bytes = (size_t(w) + 2 * size_t(m)) * 3;
    const uint8_t* first = wrap_detail::region_row(target, m);
    const uint8_t* last = wrap_detail::region_row(target, uint64_t(m) + h - 1);
    for (uint32_t y = 0; y < m; ++y) {
        std::memcpy(wrap_detail::region_row(target, y), first, row_bytes);
        std::memcpy(wrap_detail::region_row(target, uint64_t(m) + h + y), last, row_bytes);
    }
}

RgbImage stretch_wrap(const RgbImage& image, uint32_t border) {
    const WrappedSize size = wrapped_size(image.width, image.height, border);
    RgbImage out = RgbImage::uninitialized(uint32_t(size.width), uint32_t(size.height));
    stretch_wrap_into({out, 0, 0}, image, border);
    return out;
}

DecodedImage stretch_wrap(const DecodedImage& image, uint32_t border) {
    if (border == 0) return image;
    return to_decoded(stretch_wrap(to_rgb(image), border));
}

}  // namespace tvq

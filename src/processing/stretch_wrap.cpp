/*
 * Widens a picture by repeating its edge pixels in two passes: the picture's rows first gain their
 * sides, then the finished top and bottom rows are copied outward. The second pass must follow the
 * first, because the corners come from those widened rows.
 */
#include "processing/stretch_wrap.h"

#include <cstring>

namespace tvq {

void stretch_wrap_into(const WrapTarget& target, RgbView image, uint32_t border) {
    const uint32_t w = image.width, h = image.height;
    const uint32_t m = effective_border(w, h, border);
    wrap_detail::require_fits("stretch_wrap_into", target, w, h, m);
    // An image without rows or columns also leaves here, so w - 1 and h - 1 below cannot wrap
    // around.
    if (m == 0) return wrap_detail::copy_unwrapped(target, image);
    wrap_detail::for_rows(h, [&](uint64_t y) {
        uint8_t* row = wrap_detail::region_row(target, uint64_t(m) + y);
        const uint8_t* src = image.row(uint32_t(y));
        wrap_detail::fill_pixels(row, m, src);
        wrap_detail::place_row(row + size_t(m) * 3, src, image.stride());
        wrap_detail::fill_pixels(row + (size_t(m) + w) * 3, m, src + (size_t(w) - 1) * 3);
    });
    const size_t row_bytes = (size_t(w) + 2 * size_t(m)) * 3;
    const uint8_t* first = wrap_detail::region_row(target, m);
    const uint8_t* last = wrap_detail::region_row(target, uint64_t(m) + h - 1);
    // The two source rows lie outside the rows written here, so parallel copies only read them.
    // With m = 2 and h = 5, rows 0 and 1 repeat row 2, and rows 7 and 8 repeat row 6.
    wrap_detail::for_rows(m, [&](uint64_t y) {
        std::memcpy(wrap_detail::region_row(target, y), first, row_bytes);
        std::memcpy(wrap_detail::region_row(target, uint64_t(m) + h + y), last, row_bytes);
    });
}

RgbImage stretch_wrap(const RgbImage& image, uint32_t border) {
    return wrap_detail::into_new_image(
        image, border, [&](const WrapTarget& target) { stretch_wrap_into(target, image, border); });
}

DecodedImage stretch_wrap(const DecodedImage& image, uint32_t border) {
    return wrap_detail::on_decoded(image, border,
                                   [&](const RgbImage& rgb) { return stretch_wrap(rgb, border); });
}

}  // namespace tvq

/*
 * Surrounds an image with plain colour bands taken from its own edges. The work happens in
 * average_wrap_into, which averages four edge strips, derives one corner colour from them and then
 * writes the target row by row. The two average_wrap overloads only supply a target or an RGB
 * conversion around it, so a change to the colours belongs in that one function.
 */
#include "processing/average_wrap.h"

#include <cstring>

namespace tvq {
namespace {

// Average of the pixels in columns x0..x1-1 and rows y0..y1-1, each channel rounded down.
Rgb strip_average(RgbView image, uint32_t x0, uint32_t x1, uint32_t y0, uint32_t y1) {
    // 64-bit sums, because a white strip of more than 16,843,009 pixels would overflow 32 bits.
    // The rectangle must not be empty, since its pixel count is the divisor.
    uint64_t sum[3] = {0, 0, 0};
    for (uint32_t y = y0; y < y1; ++y) {
        const uint8_t* p = image.at(x0, y);
        for (uint32_t x = x0; x < x1; ++x, p += 3) {
            sum[0] += p[0];
            sum[1] += p[1];
            sum[2] += p[2];
        }
    }
    const uint64_t count = uint64_t(x1 - x0) * (y1 - y0);
    return Rgb{uint8_t(sum[0] / count), uint8_t(sum[1] / count), uint8_t(sum[2] / count)};
}

}  // namespace

void average_wrap_into(const WrapTarget& target, RgbView image, uint32_t border) {
    const uint32_t w = image.width, h = image.height;
    const uint32_t m = effective_border(w, h, border);
    wrap_detail::require_fits("average_wrap_into", target, w, h, m);
    // Has to come before the strips: with m = 0 the strip width s would be 0 and each average
    // would divide by zero.
    if (m == 0) return wrap_detail::copy_unwrapped(target, image);
    // A tenth of the width, at least 1 and at most the border: w = 400 with m = 60 gives 40, w = 5
    // gives 1.
    const uint32_t s = std::min(m, std::max(1u, w / 10));
    const Rgb left = strip_average(image, 0, s, 0, h);
    const Rgb right = strip_average(image, w - s, w, 0, h);
    const Rgb top = strip_average(image, 0, w, 0, s);
    const Rgb bottom = strip_average(image, 0, w, h - s, h);
    const uint8_t corner[3] = {
        uint8_t((left.r + right.r + top.r + bottom.r) / 4),
        uint8_t((left.g + right.g + top.g + bottom.g) / 4),
        uint8_t((left.b + right.b + top.b + bottom.b) / 4),
    };
    const uint8_t left_rgb[3] = {left.r, left.g, left.b};
    const uint8_t right_rgb[3] = {right.r, right.g, right.b};
    const uint8_t top_rgb[3] = {top.r, top.g, top.b};
    const uint8_t bottom_rgb[3] = {bottom.r, bottom.g, bottom.b};
    // With h = 100 and m = 20, rows 0-19 are the top band, 20-119 hold image rows 0-99 and 120-139
    // are the bottom band.
    wrap_detail::for_rows(uint64_t(h) + 2 * m, [&](uint64_t y) {
        uint8_t* row = wrap_detail::region_row(target, y);
        uint8_t* middle = row + size_t(m) * 3;
        uint8_t* end = middle + image.stride();
        wrap_detail::fill_pixels(row, m, y >= m && y < uint64_t(m) + h ? left_rgb : corner);
        if (y < m) {
            wrap_detail::fill_pixels(middle, w, top_rgb);
        } else if (y >= uint64_t(m) + h) {
            wrap_detail::fill_pixels(middle, w, bottom_rgb);
        } else {
            wrap_detail::place_row(middle, image.row(uint32_t(y - m)), image.stride());
        }
        wrap_detail::fill_pixels(end, m, y >= m && y < uint64_t(m) + h ? right_rgb : corner);
    });
}

RgbImage average_wrap(const RgbImage& image, uint32_t border) {
    return wrap_detail::into_new_image(
        image, border, [&](const WrapTarget& target) { average_wrap_into(target, image, border); });
}

DecodedImage average_wrap(const DecodedImage& image, uint32_t border) {
    return wrap_detail::on_decoded(image, border,
                                   [&](const RgbImage& rgb) { return average_wrap(rgb, border); });
}

}  // namespace tvq

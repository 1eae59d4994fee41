/*
 * Copies the image into the middle of a larger canvas and fills the border around it with its
 * reflection. The side strips are mirrored row by row first; the top and bottom are then mirrored
 * from those finished rows, which fills the corners too. The seams are blended last, because
 * feathering reads both sides of each seam. The overloads that return an image go through
 * wrap_detail and leave the mirroring to mirror_wrap_into.
 */
#include "processing/mirror_wrap.h"

#include <algorithm>
#include <cstring>

namespace tvq {
namespace {

inline uint8_t blend(uint8_t outer, uint8_t inner, float t) {
    // t is the share of the inner pixel. The cast drops the fraction: 100 and 103 at t 0.5 give
    // 101.
    const float v = float(outer) * (1.0f - t) + float(inner) * t;
    return uint8_t(std::clamp(v, 0.0f, 255.0f));
}

// Blends the outer pixels of the four seams towards their inner partners over g pixels,
// in the order left, right, top, bottom; inner pixels are only read.
void feather_seams(const WrapTarget& target, uint32_t w, uint32_t h, uint32_t m, uint32_t g) {
    const uint64_t out_w = uint64_t(w) + 2 * m;
    const uint64_t out_h = uint64_t(h) + 2 * m;
    wrap_detail::for_rows(out_h, [&](uint64_t y) {
        uint8_t* row = wrap_detail::region_row(target, y);
        // k counts away from the seam on both sides, so outer pixel m - 1 - k meets its reflection
        // m + k. The half step keeps t between 0 and 1: for g 4 it is 0.125, 0.375, 0.625 and
        // 0.875.
        for (uint32_t k = 0; k < g; ++k) {
            const float t = (float(k) + 0.5f) / float(g);
            uint8_t* outer = row + (size_t(m) - 1 - k) * 3;
            const uint8_t* inner = row + (size_t(m) + k) * 3;
            for (int c = 0; c < 3; ++c) outer[c] = blend(outer[c], inner[c], t);
        }
        for (uint32_t k = 0; k < g; ++k) {
            const float t = (float(k) + 0.5f) / float(g);
            uint8_t* outer = row + (size_t(w) + m + k) * 3;
            const uint8_t* inner = row + (size_t(w) + m - 1 - k) * 3;
            for (int c = 0; c < 3; ++c) outer[c] = blend(outer[c], inner[c], t);
        }
    });
    // Whole rows, side borders included, so the corners are blended too; this has to follow the
    // pass above, whose results it reads.
    const size_t row_bytes = size_t(out_w) * 3;
    auto blend_rows = [&](uint64_t outer_y, uint64_t inner_y, float t) {
        uint8_t* outer = wrap_detail::region_row(target, outer_y);
        const uint8_t* inner = wrap_detail::region_row(target, inner_y);
        for (size_t i = 0; i < row_bytes; ++i) outer[i] = blend(outer[i], inner[i], t);
    };
    // Outer rows of the top and bottom seams, each blended with an inner row it never writes.
    wrap_detail::for_rows(2 * uint64_t(g), [&](uint64_t i) {
        // The first g indices are the top seam and the next g the bottom one, so no two write the
        // same row. With g 4, i 5 is k 1 of the bottom.
        const uint32_t k = uint32_t(i % g);
        const float t = (float(k) + 0.5f) / float(g);
        if (i < g) {
            blend_rows(m - 1 - k, m + k, t);
        } else {
            blend_rows(uint64_t(h) + m + k, uint64_t(h) + m - 1 - k, t);
        }
    });
}

}  // namespace

void mirror_wrap_into(const WrapTarget& target, RgbView image, uint32_t border, uint32_t feather) {
    const uint32_t w = image.width, h = image.height;
    // The copies below read m pixels in from each edge, so m must not exceed the image's width or
    // height.
    const uint32_t m = effective_border(w, h, border);
    wrap_detail::require_fits("mirror_wrap_into", target, w, h, m);
    wrap_detail::for_rows(h, [&](uint64_t y) {
        uint8_t* row = wrap_detail::region_row(target, uint64_t(m) + y);
        const uint8_t* src = image.row(uint32_t(y));
        wrap_detail::place_row(row + size_t(m) * 3, src, image.stride());
        for (uint32_t x = 0; x < m; ++x) {
            // With m 3, column 0 takes image column 2 and column 2 takes image column 0, so the
            // edge pixel appears twice at the seam.
            std::memcpy(row + size_t(x) * 3, src + (size_t(m) - 1 - x) * 3, 3);
            std::memcpy(row + (size_t(w) + m + x) * 3, src + (size_t(w) - 1 - x) * 3, 3);
        }
    });
    if (m == 0) return;
    const size_t row_bytes = (size_t(w) + 2 * size_t(m)) * 3;
    // Copies rows already widened by the pass above, so it must not start before that one is done.
    // Row m - 1 takes row m, and row 0 takes row 2m - 1.
    wrap_detail::for_rows(m, [&](uint64_t y) {
        std::memcpy(wrap_detail::region_row(target, y),
                    wrap_detail::region_row(target, 2 * uint64_t(m) - 1 - y), row_bytes);
        std::memcpy(wrap_detail::region_row(target, uint64_t(h) + m + y),
                    wrap_detail::region_row(target, uint64_t(h) + m - 1 - y), row_bytes);
    });
    // Blending deeper than the border would reach outside the canvas.
    const uint32_t g = std::min(feather, m);
    if (g > 0) feather_seams(target, w, h, m, g);
}

RgbImage mirror_wrap(const RgbImage& image, uint32_t border, uint32_t feather) {
    return wrap_detail::into_new_image(image, border, [&](const WrapTarget& target) {
        mirror_wrap_into(target, image, border, feather);
    });
}

DecodedImage mirror_wrap(const DecodedImage& image, uint32_t border, uint32_t feather) {
    return wrap_detail::on_decoded(
        image, border, [&](const RgbImage& rgb) { return mirror_wrap(rgb, border, feather); });
}

}  // namespace tvq

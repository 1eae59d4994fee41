#pragma once

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "utils/image.h"

namespace tvq {

// The border every wrap step really adds: never wider than the image on either axis.
inline uint32_t effective_border(uint32_t width, uint32_t height, uint32_t border) {
    return std::min({border, width, height});
}

// Size of an image of width x height wrapped with `border`.
struct WrappedSize {
    uint64_t width = 0;
    uint64_t height = 0;
};
inline WrappedSize wrapped_size(uint32_t width, uint32_t height, uint32_t border) {
    const uint64_t m = effective_border(width, height, border);
    return {width + 2 * m, height + 2 * m};
}

// Where a wrap step writes: the top-left corner of the wrapped picture on a larger canvas,
// which must hold the whole wrapped picture there (see ImageTarget). The picture a wrap step
// reads may already lie in its place inside the target (a resample made it there): the step
// then only adds the sides.
using WrapTarget = ImageTarget;

namespace wrap_detail {

inline uint8_t* region_row(const WrapTarget& t, uint64_t y) {
    return t.canvas.samples.data() + (t.y + y) * t.canvas.stride() + size_t(t.x) * 3;
}

inline void fill_pixels(uint8_t* dst, uint64_t count, const uint8_t* rgb) {
    for (uint64_t i = 0; i < count; ++i) {
        dst[3 * i] = rgb[0];
        dst[3 * i + 1] = rgb[1];
        dst[3 * i + 2] = rgb[2];
    }
}

// The precondition of every wrap step: the target holds the picture of width x height with the
// effective border `m` on every side.
void require_fits(std::string_view step, const WrapTarget& target, uint32_t width, uint32_t height,
                  uint32_t m);

// Copies the image into the target unchanged (the effective border is 0).
void copy_unwrapped(const WrapTarget& target, RgbView image);

// Copies one row of the picture into its place, unless it already is there.
inline void place_row(uint8_t* dst, const uint8_t* src, size_t bytes) {
    if (dst != src && bytes != 0) std::memcpy(dst, src, bytes);
}

// body(y) for every row y in [0, count), rows spread over the data-parallel pool: the rows of a
// wrap are independent, and a new canvas's pages are first touched here.
template <typename Body>
void for_rows(uint64_t count, Body&& body) {
    tbb::parallel_for(tbb::blocked_range<uint64_t>(0, count, 32),
                      [&](const tbb::blocked_range<uint64_t>& rows) {
                          for (uint64_t y = rows.begin(); y < rows.end(); ++y) body(y);
                      });
}

// Runs a wrap step that writes into a target on a new image of exactly the wrapped size.
template <typename Into>
RgbImage into_new_image(const RgbImage& image, uint32_t border, Into&& into) {
    const WrappedSize size = wrapped_size(image.width, image.height, border);
    RgbImage out = RgbImage::uninitialized(uint32_t(size.width), uint32_t(size.height));
    into(WrapTarget{out, 0, 0});
    return out;
}

// A wrap step on a decoded image: border 0 keeps the image as it is, in its own layout.
template <typename Step>
DecodedImage on_decoded(const DecodedImage& image, uint32_t border, Step&& step) {
    if (border == 0) return image;
    return to_decoded(step(to_rgb(image)));
}

}  // namespace wrap_detail

}  // namespace tvq

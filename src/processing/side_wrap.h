#pragma once

#include <algorithm>
#include <cstdint>

#include "processing/image.h"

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
// so that pipelines compose the border straight into the sheet without another full copy.
// The canvas must hold the whole wrapped picture at (x, y).
struct WrapTarget {
    RgbImage& canvas;
    uint32_t x = 0;
    uint32_t y = 0;
};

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

bool fits(const WrapTarget& target, uint32_t width, uint32_t height, uint32_t m);

}  // namespace wrap_detail

}  // namespace tvq

/*
 * Builds RGB images in memory and compares them pixel by pixel. filled and generated start from
 * uninitialized storage, so their loops must write every pixel. Coordinates go to at without a
 * check here, so callers keep them inside the image.
 */
#pragma once

#include <cstdint>
#include <functional>

#include "utils/image.h"

namespace tvq::testing {

inline Rgb pixel(const RgbImage& img, uint32_t x, uint32_t y) {
    const uint8_t* p = img.at(x, y);
    return Rgb{p[0], p[1], p[2]};
}

inline void set_pixel(RgbImage& img, uint32_t x, uint32_t y, Rgb c) {
    uint8_t* p = img.at(x, y);
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
}

inline RgbImage filled(uint32_t w, uint32_t h, Rgb c) {
    RgbImage img = RgbImage::uninitialized(w, h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) set_pixel(img, x, y, c);
    return img;
}

// An image whose every pixel is colour(x, y).
inline RgbImage generated(uint32_t w, uint32_t h,
                          const std::function<Rgb(uint32_t, uint32_t)>& colour) {
    RgbImage img = RgbImage::uninitialized(w, h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) set_pixel(img, x, y, colour(x, y));
    return img;
}

// Number of pixels that differ between two images of the same size.
inline uint64_t count_changed(const RgbImage& a, const RgbImage& b) {
    uint64_t n = 0;
    // The bounds come from a alone, so b must be at least as large.
    for (uint32_t y = 0; y < a.height; ++y)
        for (uint32_t x = 0; x < a.width; ++x) n += !(pixel(a, x, y) == pixel(b, x, y));
    return n;
}

}  // namespace tvq::testing

namespace tvq {
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Rgb. The
// int casts print channels as numbers, not characters.
inline void PrintTo(const Rgb& c, std::ostream* os) {
    *os << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ")";
}
}  // namespace tvq

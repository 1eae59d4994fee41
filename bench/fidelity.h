#pragma once

// How far a print from a JPEG strays from the print of the same decoded pixels: sharp pictures
// (a zone plate, 1-3 px checkers and lines, fine grain) in 4:2:0, 4:2:2 and grey, each cut at an
// odd offset and reduced by just over 2, 4 and 8 and by factors in between. The export is
// measured against the same pixels given losslessly; scaled DCT decodes at several margins
// against the full decode, through the one resampler.

#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "bench_support.h"
#include "codecs/jpeg_load.h"
#include "processing/resize.h"
#include "support/sample_deviation.h"
#include "utils/image.h"

namespace tvq::bench {

// Four quarters: a zone plate, 1 / 2 / 3 px checkers, 1 / 2 / 3 px lines both ways, grain; each
// channel its own phase, so the chroma carries detail of its own.
inline RgbImage sharp_image(uint32_t w, uint32_t h) {
    RgbImage img = RgbImage::uninitialized(w, h);
    uint32_t state = 11;
    const double cx = w / 4.0, cy = h / 4.0, k = std::numbers::pi / double(std::min(w, h) / 2);
    for (uint32_t y = 0; y < h; ++y) {
        uint8_t* p = img.row(y);
        for (uint32_t x = 0; x < w; ++x, p += 3) {
            state = state * 1664525u + 1013904223u;
            const bool left = x < w / 2, top = y < h / 2;
            for (int c = 0; c < 3; ++c) {
                double v;
                if (left && top) {
                    const double dx = x - cx, dy = y - cy;
                    v = 128 + 120 * std::cos(k * (dx * dx + dy * dy) / 2 + c);
                } else if (!left && top) {
                    const uint32_t cell = 1 + (x / 64 + c) % 3;
                    v = ((x / cell + y / cell) % 2) ? 235 : 20;
                } else if (left) {
                    const uint32_t cell = 1 + (y / 48 + c) % 3;
                    v = (((x / 96) % 2 ? y : x) / cell % 2) ? 240 : 15;
                } else {
                    v = double((state >> (8 + 8 * c)) & 0xFF);
                }
                p[c] = uint8_t(std::clamp(std::lround(v), 0L, 255L));
            }
        }
    }
    return img;
}

inline std::vector<uint8_t> jpeg_with(const RgbImage& img, int subsampling, int quality) {
    tjhandle tj = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    tjCompress2(tj, img.samples.data(), int(img.width), int(img.stride()), int(img.height),
                TJPF_RGB, &out, &size, subsampling, quality, 0);
    std::vector<uint8_t> bytes(out, out + size);
    tjFree(out);
    tjDestroy(tj);
    return bytes;
}

using testing::Deviation;
using testing::deviation;

struct FidelityLayout {
    const char* name;
    int subsampling;
};
inline constexpr FidelityLayout kFidelityLayouts[] = {
    {"4:2:0", TJSAMP_420}, {"4:2:2", TJSAMP_422}, {"grey", TJSAMP_GRAY}};

// The reductions measured: just over 2, 4 and 8, and in between.
inline constexpr double kFidelityReductions[] = {2.03, 2.6, 3.3, 4.05, 5.5, 8.1, 11.0};

// The crop of a w x h picture every reduction starts from: odd offsets, so that neither the
// crop nor the reduced picture lines up with the 8 x 8 blocks.
inline SourceRegion fidelity_crop(uint32_t w, uint32_t h) {
    return {37, 23, double(w - 77), double(h - 46)};
}

// The resampler's print of the crop of `picture` (what the JPEG was made from) reduced by
// `reduction`, from the JPEG's decode at 1/d (d = 1: the full decode).
inline RgbImage print_from_decode(const std::vector<uint8_t>& jpeg, const RgbImage& picture, int d,
                                  double reduction) {
    auto decoded = jpeg_load(jpeg, d);
    if (!decoded) return {};
    const RgbImage source = to_rgb(std::move(decoded).value());
    const SourceRegion c = fidelity_crop(picture.width, picture.height);
    const uint32_t tw = uint32_t(std::lround(c.width / reduction));
    const uint32_t th = uint32_t(std::lround(c.height / reduction));
    RgbImage print = RgbImage::uninitialized(tw, th);
    resample_into(ImageTarget{print, 0, 0}, source,
                  SourceRegion{c.x / d, c.y / d, c.width / d, c.height / d}, tw, th,
                  ResampleFilter::Lanczos3);
    return print;
}

// The reductions of the scaled decodes: enough beyond 8 that every margin meets each scale.
inline constexpr double kScaledDecodeReductions[] = {2.03, 2.6,  3.3,  4.05, 5.5,  8.1,
                                                     11.0, 13.0, 17.0, 25.0, 34.0, 50.0};

// The worst deviation, per layout, of prints whose decode scale is the largest of 8, 4 and 2
// that leaves the decoded crop at least `margin` times the picture on both axes (the full
// decode where none does), against the prints from the full decode.
inline std::vector<Deviation> scaled_decode_deviation(double margin) {
    const RgbImage picture = sharp_image(3072, 2304);
    std::vector<Deviation> worst;
    for (const FidelityLayout& layout : kFidelityLayouts) {
        const auto jpeg = jpeg_with(picture, layout.subsampling, 92);
        Deviation of_layout;
        for (double reduction : kScaledDecodeReductions) {
            int d = 1;
            for (int scale : {8, 4, 2}) {
                if (reduction >= margin * scale) {
                    d = scale;
                    break;
                }
            }
            if (d == 1) continue;
            of_layout.widen(deviation(print_from_decode(jpeg, picture, d, reduction),
                                      print_from_decode(jpeg, picture, 1, reduction)));
        }
        worst.push_back(of_layout);
    }
    return worst;
}

}  // namespace tvq::bench

#pragma once

#include <turbojpeg.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "utils/image.h"

namespace tvq::testing {

// A smooth colour gradient with a few hard edges: compresses like a photograph, not like noise.
inline RgbImage gradient_image(uint32_t w, uint32_t h) {
    RgbImage img = RgbImage::uninitialized(w, h);
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            uint8_t* p = img.at(x, y);
            p[0] = uint8_t(x * 255 / (w > 1 ? w - 1 : 1));
            p[1] = uint8_t(y * 255 / (h > 1 ? h - 1 : 1));
            p[2] = ((x / 16 + y / 16) % 2) ? 200 : 40;
        }
    }
    return img;
}

struct DecodedJpeg {
    bool ok = false;
    int width = 0;
    int height = 0;
    int subsampling = -1;
    std::vector<uint8_t> rgb;
};

// Decodes with TurboJPEG, an independent reader of what the encoders wrote.
inline DecodedJpeg decode_with_turbojpeg(const uint8_t* data, size_t size) {
    DecodedJpeg out;
    tjhandle tj = tjInitDecompress();
    if (!tj) return out;
    int colorspace = 0;
    if (tjDecompressHeader3(tj, data, static_cast<unsigned long>(size), &out.width, &out.height,
                            &out.subsampling, &colorspace) == 0) {
        out.rgb.resize(size_t(out.width) * out.height * 3);
        out.ok = tjDecompress2(tj, data, static_cast<unsigned long>(size), out.rgb.data(),
                               out.width, out.width * 3, out.height, TJPF_RGB, 0) == 0;
    }
    tjDestroy(tj);
    return out;
}

inline DecodedJpeg decode_with_turbojpeg(const std::vector<uint8_t>& jpeg) {
    return decode_with_turbojpeg(jpeg.data(), jpeg.size());
}

// Mean absolute difference per sample between an image and decoded RGB samples.
inline double mean_abs_error(const RgbImage& img, const std::vector<uint8_t>& rgb) {
    if (rgb.size() != img.samples.size() || rgb.empty()) return 1e9;
    double sum = 0;
    for (size_t i = 0; i < rgb.size(); ++i) sum += std::abs(int(rgb[i]) - int(img.samples[i]));
    return sum / double(rgb.size());
}

}  // namespace tvq::testing

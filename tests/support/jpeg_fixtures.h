#pragma once

// JPEG files of every layout the band coder meets, and readers that look at them
// independently of the program's own decoders.

#include <cstdint>
#include <span>
#include <vector>

#include "utils/image.h"

namespace tvq::testing {

struct JpegFixtureLayout {
    int h_samp = 2;  // luma sampling factors; chroma is always 1 x 1
    int v_samp = 2;
    bool grey = false;
    unsigned restart_rows = 0;      // a restart marker every this many MCU rows
    unsigned restart_interval = 0;  // or every this many MCUs
    bool progressive = false;
    int quality = 90;
};

// Encodes through the libjpeg API with the given layout.
std::vector<uint8_t> encode_jpeg_fixture(const RgbImage& image, const JpegFixtureLayout& layout);

// TurboJPEG's decode at 1/denominator scale into RGB; empty when it fails.
std::vector<uint8_t> turbojpeg_rgb(std::span<const uint8_t> jpeg, int denominator = 1);

// The libjpeg API's decode into RGB, failing (empty) on any warning as well as on an error.
std::vector<uint8_t> libjpeg_strict_rgb(std::span<const uint8_t> jpeg);

// The markers of a file in order, with the offset of each one's FF byte.
struct JpegMarker {
    uint8_t code = 0;
    size_t at = 0;
};
std::vector<JpegMarker> jpeg_markers(std::span<const uint8_t> jpeg);

}  // namespace tvq::testing

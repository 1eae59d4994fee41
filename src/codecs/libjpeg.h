#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/result.h"
#include "utils/image.h"

namespace tvq {

// Baseline JPEG through the libjpeg API with its default settings (4:2:0 chroma, standard
// Huffman tables, JFIF segment): the encoder behind thumbnails, previews and the image inside
// PDF files. `quality` is 1..100; `initial_capacity` sizes the output buffer up front (it grows
// as needed). The error text is the encoder's own message.
Result<std::vector<uint8_t>> encode_baseline_jpeg(const RgbImage& image, int quality,
                                                  size_t initial_capacity = 0);

// The choices a baseline 4:2:0 encode leaves open.
struct JpegSettings {
    int quality = 95;  // 1..100
    // The fast integer DCT, which TurboJPEG takes below quality 96, instead of the accurate one.
    bool fast_dct = false;
    // A restart marker before every this many MCU rows; 0 for none.
    unsigned restart_rows = 0;
};

// Exactly what TurboJPEG's tjCompress2 does at `quality` with 4:2:0 chroma and no flags.
JpegSettings turbojpeg_settings(int quality);

// Encodes the pixels as one baseline JPEG with `settings`. With the settings of
// turbojpeg_settings the bytes are tjCompress2's; with the defaults, encode_baseline_jpeg's.
Result<std::vector<uint8_t>> encode_jpeg_rows(const RgbView& rows, const JpegSettings& settings,
                                              size_t initial_capacity = 0);

// Decodes a JPEG whose first bytes (`head`, the header at least) are at hand and whose rest is
// read from `fd` as the decoder goes, at 1/denominator (1, 2, 4 or 8) into RGB 8-bit, so the
// file is never held whole: TurboJPEG's pixels (the library's own decoder with TurboJPEG's
// settings). Like TurboJPEG it refuses CMYK and fails on the first warning (corrupt or cut-off
// data) and beyond 500 progressive scans; the caller then takes the codec's branch.
Result<DecodedImage> decode_jpeg_streaming(std::span<const uint8_t> head, int fd, int denominator);

}  // namespace tvq

#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "codecs/image_decode.h"
#include "core/result.h"
#include "utils/image.h"

namespace tvq {

// TurboJPEG: the header's pixel size, and a decode at 1/denominator scale (1, 2, 4 or 8)
// into ceil(W / d) x ceil(H / d) RGB 8-bit pixels. The error text is TurboJPEG's. The buffer
// is checked against the memory available before it is allocated.
Result<ImageSize> read_jpeg_header(std::span<const uint8_t> jpeg);
Result<DecodedImage> decode_jpeg_turbo(std::span<const uint8_t> jpeg, int denominator = 1);

// Compresses with TurboJPEG at `quality` (1..100) and 4:2:0 chroma subsampling. Failure:
// "turbojpeg compress failed: {TurboJPEG's message}".
Result<std::vector<uint8_t>> encode_jpeg(const RgbImage& image, uint8_t quality);

// The quality range every print JPEG is held to, failing as encode_jpeg does.
Status check_jpeg_quality(uint8_t quality);

// Records `dpi` (its low 16 bits) as dots per inch in the JFIF APP0 segment, in place. A buffer
// that is not a JPEG or has no JFIF segment is left unchanged; no segment is added.
void set_jfif_density(std::vector<uint8_t>& jpeg, uint32_t dpi);

// The most profile bytes one JPEG can carry: 255 APP2 chunks of 65,519 bytes.
inline constexpr size_t kMaxJpegIccProfileSize = 255 * 65519;

// A copy of `jpeg` with the profile inserted as ICC_PROFILE APP2 segments directly after the
// start-of-image marker (the first two bytes). An empty profile, one too large to number (over
// kMaxJpegIccProfileSize) and a buffer shorter than two bytes give an unchanged copy.
std::vector<uint8_t> embed_icc_profile(std::span<const uint8_t> jpeg,
                                       std::span<const uint8_t> profile);

}  // namespace tvq

#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "utils/image.h"

namespace tvq::testing {

// Writers of small fixture files in every layout the decoders read. Each aborts the test
// binary's expectations through its return value: true when the file was written.

// PNG of a decoded image (8- or 16-bit grey, grey+alpha, RGB, RGBA).
bool write_png(const std::filesystem::path& path, const DecodedImage& image);
// TIFF of a decoded image (8/16-bit grey, grey+alpha, RGB, RGBA; 32-bit float RGB/RGBA),
// in strips or in 16 x 16 tiles.
bool write_tiff(const std::filesystem::path& path, const DecodedImage& image, bool tiled = false);
// A TIFF that claims width x height pixels of `samples` samples of `bits` bits (photometric
// as libtiff numbers it) but holds a single strip of a few bytes: enough for a reader to take
// the header, not the pixels.
bool write_tiff_header(const std::filesystem::path& path, uint32_t width, uint32_t height,
                       uint16_t samples, uint16_t bits, uint16_t photometric);
// Lossless WebP of an RGB 8-bit or RGBA 8-bit image.
bool write_webp(const std::filesystem::path& path, const DecodedImage& image);
// JPEG through TurboJPEG's tjCompress2 (4:4:4 unless told otherwise): also the oracle the
// program's own encoders are held to, byte for byte at 4:2:0.
std::vector<uint8_t> encode_jpeg(const RgbImage& image, int quality = 95, bool subsample = false);
// A CMYK JPEG of one ink mix (stored as given, no Adobe inversion), w x h pixels.
std::vector<uint8_t> encode_cmyk_jpeg(uint32_t w, uint32_t h, const uint8_t (&cmyk)[4]);
bool write_bytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
bool write_bytes(const std::filesystem::path& path, const std::string& bytes);
std::vector<uint8_t> read_bytes(const std::filesystem::path& path);

// A decoded image with every sample set from its index, in any layout.
DecodedImage patterned(uint32_t w, uint32_t h, PixelLayout layout);

// A baseline JPEG header announcing `width` x `height` grey pixels, followed by a few bytes
// of entropy data: enough for a decoder to read the header and start, then run dry.
std::vector<uint8_t> jpeg_header_only(uint16_t width, uint16_t height);

}  // namespace tvq::testing

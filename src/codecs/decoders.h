#pragma once

// The decoders behind the dispatch of image_decode.h, one file per format, and the checks
// they share. Each reads the header, refuses an empty image or one beyond kDecodeLimitBytes,
// and only then allocates. Error texts are the codec's, prefixed with the format's name.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string_view>

#include "base/result.h"
#include "codecs/image_decode.h"
#include "utils/atomic_file.h"
#include "utils/image.h"

namespace tvq {

namespace decode_detail {

// The budget check every decoder makes once the header is read and before it allocates.
Status check_decode_limit(uint32_t width, uint32_t height, uint64_t bytes_per_pixel);

Status check_nonempty(uint32_t width, uint32_t height);

// Allocates the samples of a decoded image; a failed allocation is reported, never thrown.
Status allocate(DecodedImage& img, uint32_t width, uint32_t height, PixelLayout layout);

// The layout of `channels` interleaved unsigned samples of `bits` bits: 1 grey, 2 grey and
// alpha, 3 RGB, 4 RGBA, each of 8 or 16 bits.
std::optional<PixelLayout> integer_layout(int channels, int bits);

// Opens a source for reading through a buffer: a regular file within kMaxImageFileBytes, the
// failure the system's text or the file check's.
Result<FilePtr> open_buffered(std::string_view path);

}  // namespace decode_detail

// PNG (libpng), from an open stream.
Result<DecodedImage> png_load(FILE* f);
Result<ImageSize> png_load_size(FILE* f);

// JPEG through the libjpeg API (the codec's own decoder), from an open stream.
Result<DecodedImage> jpeg_load_codec(FILE* f);
Result<ImageSize> jpeg_load_size(FILE* f);

// TIFF (libtiff, with per-file error handlers), by path.
Result<DecodedImage> tiff_load(std::string_view path);
Result<ImageSize> tiff_load_size(std::string_view path);

// WebP (libwebp; an animation gives its first frame).
Result<DecodedImage> webp_load(std::span<const uint8_t> data);
Result<DecodedImage> webp_load_file(std::string_view path);
Result<ImageSize> webp_load_size(FILE* f);

}  // namespace tvq

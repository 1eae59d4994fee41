#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "base/result.h"
#include "utils/image.h"

namespace tvq {

// Long edges of the pictures the page shows.
inline constexpr uint32_t kSourcePreviewEdge = 1000;
inline constexpr uint32_t kThumbnailEdge = 200;

// The largest of 8, 4 and 2 whose scaled long edge, rounded up, still reaches `target`; else 1.
int jpeg_scale_denominator(uint32_t long_edge, uint32_t target);

// TurboJPEG decode at 1/denominator into RGB 8-bit; failures as ReadImage with its text.
Result<DecodedImage> decode_jpeg_scaled(std::span<const uint8_t> jpeg, int numerator,
                                        int denominator);

// "data:image/jpeg;base64,..." of the image (alpha dropped) at quality 75.
Result<std::string> jpeg_data_url(const DecodedImage& image);

// A JPEG file decoded at the smallest scale that still covers 1000 px, then reduced to it.
Result<DecodedImage> load_jpeg_preview(std::string_view path);

// The source at no more than 1000 px on its long edge (HEIC/HEIF through their JPEG copy):
// JPEG names through the scaled TurboJPEG decode, others through the codec. An image that
// already fits keeps its decoder's layout. Failures are ImageLoadError messages.
Result<DecodedImage> load_preview_image(std::string_view path);

// The most pixels a source preview sent back by the page may decode to: the page's previews
// are 1000 px on the long edge, so this only bounds what a hostile text can cost.
inline constexpr uint64_t kSourcePreviewMaxPixels = uint64_t(4096) * 4096;

// A source preview the page sends back with a render request: a JPEG or PNG data URL, or bare
// base64, strictly decoded and then decoded as an image of the format its content shows.
// Failures: "Base64 decode failed: {}" and "Image decode failed: {}" (also for a header beyond
// kSourcePreviewMaxPixels, refused before any pixel is decoded).
Result<DecodedImage> decode_source_preview(std::string_view text);

// The data URLs of the three preview commands.
Result<std::string> make_source_preview(std::string_view path);
// (200 px thumbnail, 1000 px source preview); the thumbnail is made from the preview.
Result<std::pair<std::string, std::string>> make_thumbnail_and_preview(std::string_view path);
// 200 px; a TIFF's own embedded JPEG thumbnail is used when it has a usable one.
Result<std::string> make_filmstrip_thumbnail(std::string_view path);

}  // namespace tvq

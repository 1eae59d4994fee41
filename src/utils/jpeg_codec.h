#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/result.h"
#include "processing/image.h"

namespace tvq {

// Baseline JPEG through the libjpeg API with its default settings (4:2:0 chroma, standard
// Huffman tables, JFIF segment): the encoder behind thumbnails, previews and the image inside
// PDF files. `quality` is 1..100; `initial_capacity` sizes the output buffer up front (it grows
// as needed). The error text is the encoder's own message.
Result<std::vector<uint8_t>> encode_baseline_jpeg(const RgbImage& image, int quality,
                                                  size_t initial_capacity = 0);

}  // namespace tvq

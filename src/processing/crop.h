#pragma once

#include <cstdint>

#include "utils/image.h"

namespace tvq {

// Copies the rectangle out of the image in its own sample layout. The rectangle must lie
// inside the image; one that does not is cut at the image's right and bottom edges.
DecodedImage crop_image(const DecodedImage& image, uint32_t x, uint32_t y, uint32_t width,
                        uint32_t height);

}  // namespace tvq

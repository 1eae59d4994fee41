#pragma once

#include <cstdint>

#include "processing/side_wrap.h"
#include "utils/image.h"

namespace tvq {

// Widens `image` by the effective border on every side, filled with the image mirrored at
// its edges; the seams are then blended over min(feather, border) pixels.
RgbImage mirror_wrap(const RgbImage& image, uint32_t border, uint32_t feather);
void mirror_wrap_into(const WrapTarget& target, RgbView image, uint32_t border, uint32_t feather);

// The same on a decoded image, converted to RGB 8-bit first; with border 0 an unchanged copy
// in the image's own layout.
DecodedImage mirror_wrap(const DecodedImage& image, uint32_t border, uint32_t feather);

}  // namespace tvq

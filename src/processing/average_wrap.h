#pragma once

#include <cstdint>

#include "processing/side_wrap.h"
#include "utils/image.h"

namespace tvq {

// Widens `image` by the effective border on every side, each band filled with the average
// colour of a strip along its edge and the corners with the mean of the four.
RgbImage average_wrap(const RgbImage& image, uint32_t border);
void average_wrap_into(const WrapTarget& target, RgbView image, uint32_t border);

// The same on a decoded image, converted to RGB 8-bit first; with border 0 an unchanged copy
// in the image's own layout.
DecodedImage average_wrap(const DecodedImage& image, uint32_t border);

}  // namespace tvq

#pragma once

#include <cstdint>

#include "processing/image.h"
#include "processing/side_wrap.h"

namespace tvq {

// Widens `image` by the effective border on every side, repeating its outermost rows and
// columns; the corners take the corner pixels.
RgbImage stretch_wrap(const RgbImage& image, uint32_t border);
void stretch_wrap_into(const WrapTarget& target, const RgbImage& image, uint32_t border);

}  // namespace tvq

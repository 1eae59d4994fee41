#pragma once

#include "utils/image.h"

namespace tvq {

// A quarter turn clockwise: the pixel at column x, row y of an image h rows high moves to
// column h - 1 - y, row x.
RgbImage quarter_turn_clockwise(const RgbImage& image);

}  // namespace tvq

#pragma once

#include <cstdint>
#include <string_view>

#include "processing/side_wrap.h"
#include "utils/image.h"

namespace tvq {

// Reads a "#RRGGBB" text leniently: every leading '#' is dropped; fewer than six characters
// left give grey (128, 128, 128); a pair that is not two hexadecimal digits gives 128 for
// its channel; characters past the sixth are ignored.
Rgb parse_hex_color(std::string_view text);

// Widens `image` by the effective border on every side and fills the border with `color`.
RgbImage solid_color_wrap(const RgbImage& image, uint32_t border, Rgb color);
void solid_color_wrap_into(const WrapTarget& target, RgbView image, uint32_t border, Rgb color);

// The same on a decoded image, converted to RGB 8-bit first; with border 0 an unchanged copy
// in the image's own layout.
DecodedImage solid_color_wrap(const DecodedImage& image, uint32_t border, Rgb color);

}  // namespace tvq

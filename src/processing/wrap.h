#pragma once

#include <cstdint>

#include "processing/side_wrap.h"
#include "records/canvas_config.h"

namespace tvq {

// Composes `picture` into the target with the sides a canvas record's wrap method gives it:
// mirrored (seams blended over `feather` pixels), a solid colour (the method's "#RRGGBB" read
// by parse_hex_color), stretched edges, or the edges' average colour, each `border` pixels
// wide (at most the picture's sides); the image wrap pastes the picture alone, since it already
// covers the frame's sides. Throws ImageTargetTooSmall when the target cannot hold the result.
void wrap_into(const WrapTarget& target, RgbView picture, const WrapMethod& wrap, uint32_t border,
               uint32_t feather);

}  // namespace tvq

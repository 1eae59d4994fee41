#pragma once

#include <cstdint>

#include "records/marker_config.h"
#include "utils/image.h"

namespace tvq {

// Draws the print aids the `MarkerConfig` asks for onto the finished sheet: cut lines, fold
// ticks, staple marks and hanging points in the back margin, and the outline of the wrapped
// image. `back_margin_px` and `frame_px` are the back margin and frame depth in pixels at
// `dpi`. Nothing is drawn when the back margin is under 2 pixels.
void draw_markers(RgbImage& canvas, uint32_t back_margin_px, uint32_t frame_px, uint32_t dpi,
                  const MarkerConfig& config);

}  // namespace tvq

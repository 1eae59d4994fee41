#pragma once

#include <cstdint>

#include "records/multi_panel.h"
#include "utils/image.h"

namespace tvq {

// Draws a small diagram of the panel layout into the bottom back-margin band of the canvas,
// turned by 180 degrees to read from the back: one box per panel, the one at list position
// `current` in sand, the others grey; the diagram's white ground is left out. `band` is the
// band's height (the back margin) and `offset` an extra distance from the canvas side; with
// `right` the diagram sits near the right side, else near the left. Draws nothing for fewer
// than 2 panels, a band under 30 pixels, an empty layout or a canvas too narrow for it.
void draw_panel_overlay(RgbImage& canvas, const MultiPanelConfig& config, uint32_t current,
                        uint32_t band, uint32_t offset, bool right);

// One box of the diagram: outline on its first and last rows and columns, `fill` inside;
// sizes below 3 become 2; pixels at or past the clip width or height are skipped.
void draw_diagram_box(RgbImage& diagram, uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                      Rgb fill, uint32_t clip_width, uint32_t clip_height);

}  // namespace tvq

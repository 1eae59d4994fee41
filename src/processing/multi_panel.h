#pragma once

// Where each panel of a multi-panel layout lies on the source image: the layout box in
// millimetres fitted into the image and centred, each face at its place in the row, column or
// grid, grown by the frame depth on every side under the image wrap.

#include <cstdint>
#include <optional>
#include <string>

#include "records/multi_panel.h"

namespace tvq {

// The rectangles of the panels in the order of `config.panels`, and their group box, in
// fractional pixels of an image of image_width x image_height. Each rectangle is what its
// panel's print takes from the image: the face and, on every side, the part of the picture that
// reaches beyond it (the frame depth under the image wrap, the overlap otherwise), so that
// neighbouring faces meet on the wall where they meet on the image. Degenerate input (no
// panels, a grid of 0 columns, a layout box without area) gives the empty arrangement; it never
// fails.
PanelArrangement arrange_panels(const MultiPanelConfig& config, uint32_t image_width,
                                uint32_t image_height, bool image_wrap, double frame_depth_mm,
                                double overlap_mm = 0);

// The message of the first rectangle, in list order, that lies outside the image by more
// than half a pixel or is smaller than one pixel on a side; none when all pass.
std::optional<std::string> validate_panel_rects(const PanelArrangement& arrangement,
                                                uint32_t image_width, uint32_t image_height);

}  // namespace tvq

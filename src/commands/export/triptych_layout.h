#pragma once

#include <cstdint>
#include <vector>

#include "records/canvas_config.h"
#include "records/crop_rect.h"
#include "records/triptych_config.h"
#include "utils/image.h"

namespace tvq {

// The fewest and most panels a row is split into.
inline constexpr uint32_t kMinTriptychPanels = 2;
inline constexpr uint32_t kMaxTriptychPanels = 6;

// One panel of the split, computed per export.
struct TriptychPanel {
    double width_mm = 0;   // the panel's face width
    double height_mm = 0;  // the canvas height, the same for every panel
    double offset_mm = 0;  // the panel's entry of offsetsMm, 0 without one
    uint32_t index = 0;    // 0-based from the left
    uint32_t x_px = 0;     // left edge in the cropped source
    uint32_t width_px = 0;
    bool operator==(const TriptychPanel&) const = default;
};

// The largest centred rectangle of the source with the aspect width_mm : height_mm, its cut
// side rounded from source side x one length / the other. A single canvas rounds aspect x
// side instead: the two products can differ in their last bit, which decides a half (29 x 10
// px to 33.3 x 14.8 mm is 23 px wide here, 22 there). Empty for a face without area.
CropRect triptych_centered_crop(uint32_t source_width, uint32_t source_height, double width_mm,
                                double height_mm);

// panelCount clamped to 2..6.
uint32_t triptych_panel_count(const TriptychConfig& triptych);

// Splits a crop `crop_width_px` wide into the panels of a row whose faces and gaps together
// are `canvas.width_mm` wide: each face is (row width - gaps) / n, and the pixel widths follow
// the same proportion, so the strips under the gaps belong to no panel. A panel past the
// crop's right edge gets width 0; the caller decides whether that is acceptable.
std::vector<TriptychPanel> triptych_panel_layout(const CanvasConfig& canvas,
                                                 const TriptychConfig& triptych,
                                                 uint32_t crop_width_px);

// Cuts each panel (x_px, 0, max(width_px, 1), height) out of the cropped image, clamped to it.
std::vector<RgbImage> crop_triptych_panels(const RgbImage& cropped,
                                           const std::vector<TriptychPanel>& panels);

// The same cut taken straight from the uncropped source, for the rectangle of the crop at
// (crop_x, crop_y) of crop_height rows; the result equals cropping first and then cutting.
std::vector<RgbImage> cut_triptych_panels(const RgbImage& source, uint32_t crop_x, uint32_t crop_y,
                                          uint32_t crop_width, uint32_t crop_height,
                                          const std::vector<TriptychPanel>& panels);

}  // namespace tvq

#pragma once

// What the collage preview and the collage export share: the sizes of the sheet, computed
// before any pixel, and the collage picture that the wrap then extends.

#include <cstdint>
#include <optional>
#include <vector>

#include "commands/export/export_geometry.h"
#include "commands/export/export_result.h"
#include "processing/collage.h"
#include "records/canvas_config.h"
#include "records/collage.h"

namespace tvq {

struct CollagePlan {
    // The face with the wrap extension E on every side (the frame depth under the image wrap,
    // else the overlap), and the items moved by E into it.
    CollageArea area;
    std::vector<CollageItem> items;
    std::optional<ImageSize> background_size;
    // The rendered size, then the picture the wrap extends (after calibration and, under the
    // image wrap, the scaling to the print area), the borders and the sheet; `dpi` with its
    // fraction dropped for the print aids.
    uint32_t rendered_width = 0;
    uint32_t rendered_height = 0;
    ExportGeometry geometry;
};

// The plan at `dpi`, the calibration factors taken on the picture's axes as the print lies on
// the roll (1.0 and 1.0 for the preview). Refuses a face that is no print size at `dpi`
// ("Crop area is invalid", as every export), a sheet beyond `max_side` pixels a side
// ("Canvas too large: {}") and one beyond the memory available ("Not enough memory: {}").
Result<CollagePlan, ExportError> plan_collage(const CollageConfig& collage,
                                              const CanvasConfig& canvas, double dpi,
                                              double factor_length, double factor_width,
                                              bool crosswise, std::optional<uint32_t> source_limit,
                                              uint32_t max_side,
                                              const CollageSourceOpener& sources);

// The collage drawn as planned and brought to the picture size: scaled once when calibration
// (or the image wrap's print area) changes the size, untouched otherwise. The background
// image is read here; one that cannot be read is left out.
RgbImage render_collage_picture(const CollageConfig& collage, const CollagePlan& plan,
                                const CollageSourceOpener& sources);

// The face size for the edge label, "{w} x {h} mm", each rounded half away from zero.
std::string collage_size_text(const CanvasConfig& canvas);

}  // namespace tvq

namespace tvq {

// The backside logo's file, its format recognised from the content; none when it cannot be
// read or decoded (the logo is then left out without a message).
std::optional<DecodedImage> read_collage_logo(const std::string& path);

}  // namespace tvq

#pragma once

// The geometry of a print canvas, as pure functions of the job and the source's pixel size:
// the crop, the export resolution, the border widths and the picture and canvas sizes. The
// canvas, batch and triptych exports compute their sizes here before touching any pixel.

#include <cstdint>
#include <optional>

#include "commands/export/export_result.h"
#include "records/canvas_config.h"
#include "records/crop_rect.h"
#include "records/export_config.h"

namespace tvq {

// The largest side of a JPEG print canvas (and of a PDF page built from one).
inline constexpr uint32_t kMaxCanvasSide = 65500;

// The largest canvas side a print file of `format` can hold: kMaxCanvasSide for JPEG and
// PDF; a TIFF numbers its sides in 32 bits and is otherwise bounded by memory alone.
uint32_t max_canvas_side(ExportFormat format);

// The export resolution never goes below this.
inline constexpr uint32_t kMinExportDpi = 72;

// Whether a rectangle is not empty and lies inside a source of width x height (sums computed
// without wrap-around).
bool crop_fits(const CropRect& crop, uint32_t source_width, uint32_t source_height);

// The largest centred rectangle of the source with the aspect width_mm : height_mm. Empty
// for a face without area.
CropRect centered_crop(uint32_t source_width, uint32_t source_height, double width_mm,
                       double height_mm);

// The crop an export uses: the given rectangle when it fits, else none; without one, the
// centred crop to the face's aspect, none when that is empty.
std::optional<CropRect> export_crop(const std::optional<CropRect>& crop, uint32_t source_width,
                                    uint32_t source_height, double width_mm, double height_mm);

// How far the picture reaches beyond the face on each side: the frame depth for the image
// wrap (the picture itself covers the sides), the overlap otherwise.
double picture_extra_mm(const CanvasConfig& canvas);

// The resolution the source gives over the print area (per axis, rounded; the lower of the
// two), limited to `output_dpi` and raised to at least kMinExportDpi.
uint32_t export_resolution(uint32_t crop_width, uint32_t crop_height, double print_width_mm,
                           double print_height_mm, uint32_t output_dpi);

// The calibration factors on the picture's axes: lengthwise prints put the width factor on
// the horizontal axis and the length factor on the vertical; crosswise prints swap them.
struct AxisFactors {
    double horizontal = 1.0;
    double vertical = 1.0;
};
AxisFactors print_axis_factors(double factor_length, double factor_width, bool crosswise);

// The sizes of one print canvas, in pixels at `dpi`.
struct ExportGeometry {
    uint32_t dpi = 0;
    // The border widths, scaled by the mean of the two calibration factors.
    uint32_t wrap_px = 0;
    uint32_t overlap_px = 0;
    uint32_t frame_px = 0;
    uint32_t back_px = 0;
    // The picture scaled to the print area (face plus the extra on each side).
    uint32_t target_width = 0;
    uint32_t target_height = 0;
    // The border the wrap really adds on each side (never wider than the picture; 0 for the
    // image wrap).
    uint32_t border = 0;
    // The white sheet: the wrapped picture plus the back margin on every side, before any
    // quarter turn.
    uint32_t canvas_width = 0;
    uint32_t canvas_height = 0;
    bool operator==(const ExportGeometry&) const = default;
};

// Whether a face of width_mm x height_mm at `dpi` is a print: finite sides of at least one
// pixel each at a finite resolution above zero. Every export asks before it writes a file.
bool is_print_size(double width_mm, double height_mm, double dpi);

// The geometry of a canvas for a crop of crop_width x crop_height source pixels, at the
// resolution export_resolution gives. Refused before anything is allocated: a face that is
// no print size at that resolution, an empty crop or a picture of zero pixels ("Crop area is
// invalid"), a canvas side beyond what `format` holds ("Canvas too large: ...").
Result<ExportGeometry, ExportError> export_geometry(const CanvasConfig& canvas, uint32_t crop_width,
                                                    uint32_t crop_height, double factor_length,
                                                    double factor_width, bool crosswise,
                                                    ExportFormat format);

// The same geometry at a given resolution, refused alike.
Result<ExportGeometry, ExportError> export_geometry_at(const CanvasConfig& canvas, uint32_t dpi,
                                                       double factor_length, double factor_width,
                                                       bool crosswise, ExportFormat format);

// The most sample memory one export holds at once, in bytes: the decoded source (of
// `source_bytes`) beside the scaled picture, the picture beside the canvas, the canvas beside
// its turned copy or its encoded file.
uint64_t export_peak_bytes(const ExportGeometry& geometry, uint64_t source_bytes, bool crosswise);

}  // namespace tvq

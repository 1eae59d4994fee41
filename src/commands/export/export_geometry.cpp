/*
 * Turns millimetres, calibration factors and a crop in source pixels into the pixel sizes of a
 * print sheet. The pipeline first settles the crop, then asks for the geometry, which chooses a
 * resolution and derives borders, picture and sheet from it, and finally weighs the peak memory of
 * that result. Each step is a pure function of its arguments, so a job can be refused before its
 * sheet is allocated.
 */
#include "commands/export/export_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "processing/side_wrap.h"
#include "utils/memory_budget.h"
#include "utils/numbers.h"

namespace tvq {

bool crop_fits(const CropRect& crop, uint32_t source_width, uint32_t source_height) {
    // Widening comes before the sum: x = 4294967295 with width 2 would wrap to 1 in 32 bits and
    // pass.
    return crop.width > 0 && crop.height > 0 && uint64_t(crop.x) + crop.width <= source_width &&
           uint64_t(crop.y) + crop.height <= source_height;
}

CropRect centered_crop(uint32_t source_width, uint32_t source_height, double width_mm,
                       double height_mm) {
    // The negated comparisons also reject NaN, and the quotient test rejects infinite sides. The
    // empty rectangle returned here fails crop_fits later.
    if (!(width_mm > 0) || !(height_mm > 0) || !std::isfinite(width_mm / height_mm)) return {};
    const double aspect = width_mm / height_mm;
    uint32_t w = source_width, h = source_height;
    // A source wider than the face loses width, otherwise height. For 6000 x 4000 and a square
    // face, 1.5 > 1 gives w = 4000 and x = 1000, with the full height kept. The caps hold w and h
    // within the source, so the unsigned subtractions below cannot wrap.
    if (double(source_width) / double(source_height) > aspect) {
        w = std::min(round_saturate<uint32_t>(aspect * source_height), source_width);
    } else {
        h = std::min(round_saturate<uint32_t>(source_width / aspect), source_height);
    }
    return CropRect{(source_width - w) / 2, (source_height - h) / 2, w, h};
}

std::optional<CropRect> export_crop(const std::optional<CropRect>& crop, uint32_t source_width,
                                    uint32_t source_height, double width_mm, double height_mm) {
    const CropRect chosen =
        crop ? *crop : centered_crop(source_width, source_height, width_mm, height_mm);
    // One check covers both origins: a given crop that overhangs is refused, not trimmed, and so
    // is an empty centred one.
    if (!crop_fits(chosen, source_width, source_height)) return std::nullopt;
    return chosen;
}

double picture_extra_mm(const CanvasConfig& canvas) {
    return canvas.wrap_method.kind == WrapMethod::Kind::ImageWrap ? canvas.frame_depth_mm
                                                                  : canvas.overlap_mm;
}

uint32_t export_resolution(uint32_t crop_width, uint32_t crop_height, double print_width_mm,
                           double print_height_mm, uint32_t output_dpi) {
    // 4000 x 3000 pixels over 508 x 254 mm (20 x 10 inches) give 200 and 300 dpi, so 200 is used
    // if output_dpi allows it. The floor is applied last and therefore wins even over a lower
    // output_dpi.
    const uint32_t dpi_x = round_saturate<uint32_t>(crop_width / (print_width_mm / 25.4));
    const uint32_t dpi_y = round_saturate<uint32_t>(crop_height / (print_height_mm / 25.4));
    return std::max(std::min({dpi_x, dpi_y, output_dpi}), kMinExportDpi);
}

AxisFactors print_axis_factors(double factor_length, double factor_width, bool crosswise) {
    return crosswise ? AxisFactors{factor_length, factor_width}
                     : AxisFactors{factor_width, factor_length};
}

uint32_t max_canvas_side(ExportFormat format) {
    return format == ExportFormat::Tiff ? std::numeric_limits<uint32_t>::max() : kMaxCanvasSide;
}

bool is_print_size(double width_mm, double height_mm, double dpi) {
    // The finite tests come first so that px is not handed NaN or infinity.
    return std::isfinite(width_mm) && std::isfinite(height_mm) && std::isfinite(dpi) && dpi > 0 &&
           px(width_mm, dpi) >= 1 && px(height_mm, dpi) >= 1;
}

Result<ExportGeometry, ExportError> export_geometry(const CanvasConfig& canvas, uint32_t crop_width,
                                                    uint32_t crop_height, double factor_length,
                                                    double factor_width, bool crosswise,
                                                    ExportFormat format) {
    // Must be checked here, because export_geometry_at never sees the crop.
    if (crop_width == 0 || crop_height == 0) return export_error(ExportError::Kind::InvalidCrop);
    const double extra = picture_extra_mm(canvas);
    // The crop is spread over the face plus the extra on both sides: a 400 mm face with 40 mm
    // extra is measured as 480 mm. Calibration changes the pixel sizes later, not the resolution.
    const uint32_t dpi = export_resolution(crop_width, crop_height, canvas.width_mm + 2 * extra,
                                           canvas.height_mm + 2 * extra, canvas.output_dpi);
    return export_geometry_at(canvas, dpi, factor_length, factor_width, crosswise, format);
}

Result<ExportGeometry, ExportError> export_geometry_at(const CanvasConfig& canvas, uint32_t dpi,
                                                       double factor_length, double factor_width,
                                                       bool crosswise, ExportFormat format) {
    const auto invalid = export_error(ExportError::Kind::InvalidCrop);
    if (!is_print_size(canvas.width_mm, canvas.height_mm, dpi)) return invalid;
    const double extra = picture_extra_mm(canvas);
    const double print_w = canvas.width_mm + 2 * extra;
    const double print_h = canvas.height_mm + 2 * extra;

    ExportGeometry g;
    g.dpi = dpi;
    const double avg = (factor_length + factor_width) * 0.5;
    // One width serves all four sides, hence the mean factor, while the picture below is scaled
    // per axis. With depth 40, overlap 10 and factors 1.02 and 1.00, the wrap is 30 x 1.01 = 30.3
    // mm, about 303 pixels at 254 dpi. An overlap deeper than the frame gives 0 instead of a
    // negative width.
    g.wrap_px = px(std::max(canvas.frame_depth_mm - canvas.overlap_mm, 0.0) * avg, dpi);
    g.overlap_px = px(canvas.overlap_mm * avg, dpi);
    g.frame_px = px(canvas.frame_depth_mm * avg, dpi);
    g.back_px = px(canvas.back_margin_mm * avg, dpi);
    const AxisFactors f = print_axis_factors(factor_length, factor_width, crosswise);
    g.target_width = px(print_w * f.horizontal, dpi);
    g.target_height = px(print_h * f.vertical, dpi);
    // The face was tested without its factors; a very small factor can still shrink the picture to
    // nothing.
    if (g.target_width == 0 || g.target_height == 0) return invalid;

    // For the image wrap the frame depth is already inside the target size through
    // picture_extra_mm; a border would count the sides twice.
    g.border = canvas.wrap_method.kind == WrapMethod::Kind::ImageWrap
                   ? 0
                   : effective_border(g.target_width, g.target_height, g.wrap_px);
    const uint64_t margins = 2 * (uint64_t(g.border) + g.back_px);
    const uint64_t width = g.target_width + margins;
    const uint64_t height = g.target_height + margins;
    const uint32_t max_side = max_canvas_side(format);
    // Both sides meet the same limit, so a quarter turn cannot break it. The limit itself fits 32
    // bits, which makes the narrowing casts below lossless.
    if (width > max_side || height > max_side) {
        return export_error(ExportError::Kind::TooLarge,
                            uint_text(width) + " x " + uint_text(height) + " pixels, at most " +
                                uint_text(max_side) + " a side");
    }
    g.canvas_width = uint32_t(width);
    g.canvas_height = uint32_t(height);
    return g;
}

uint64_t export_peak_bytes(const ExportGeometry& geometry, uint64_t source_bytes, bool crosswise) {
    const uint64_t picture = image_bytes(geometry.target_width, geometry.target_height, 3);
    const uint64_t canvas = image_bytes(geometry.canvas_width, geometry.canvas_height, 3);
    // An encoded print file stays well under half its canvas; a turned canvas is a second one.
    const uint64_t last = add_bytes(canvas, crosswise ? canvas : canvas / 2);
    // The three stages follow one another, so the largest counts, not their sum. With source 30,
    // picture 10 and canvas 12 MB they need 40, 22 and 18 (24 crosswise), giving 40; with a source
    // of 0 the answer is 22, or 24 crosswise.
    return std::max({add_bytes(source_bytes, picture), add_bytes(picture, canvas), last});
}

}  // namespace tvq

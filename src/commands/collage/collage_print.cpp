/*
 * Works out a collage print in two stages. Planning derives the sheet, its borders and the memory
 * needed from measurements and the background's size alone, and refuses a print that is invalid or
 * too large before a picture is decoded or drawn. Drawing then follows the finished plan and
 * brings the result to the planned picture size. Both stages must get the same collage, because
 * drawing takes the background's path and colour from it again while everything else comes from
 * the plan.
 */
#include "commands/collage/collage_print.h"

#include <algorithm>
#include <cmath>

#include "codecs/image_decode.h"
#include "processing/resize.h"
#include "processing/side_wrap.h"
#include "utils/atomic_file.h"
#include "utils/memory_budget.h"
#include "utils/numbers.h"

namespace tvq {
namespace {

uint32_t size_of(double v) {
    return round_saturate<uint32_t>(v);
}

std::string whole_mm(double mm) {
    return int_text(round_saturate<int64_t>(mm));
}

}  // namespace

Result<CollagePlan, ExportError> plan_collage(const CollageConfig& collage,
                                              const CanvasConfig& canvas, double dpi,
                                              double factor_length, double factor_width,
                                              bool crosswise, std::optional<uint32_t> source_limit,
                                              uint32_t max_side,
                                              const CollageSourceOpener& sources) {
    if (!is_print_size(canvas.width_mm, canvas.height_mm, dpi)) {
        return export_error(ExportError::Kind::InvalidCrop);
    }
    const bool image_wrap = canvas.wrap_method.kind == WrapMethod::Kind::ImageWrap;
    const double extra = picture_extra_mm(canvas);
    CollagePlan plan;
    // The extension lies on both sides, hence twice: a 400 mm face with 20 mm of it is drawn 440
    // mm wide.
    plan.area.width_mm = canvas.width_mm + 2 * extra;
    plan.area.height_mm = canvas.height_mm + 2 * extra;
    plan.area.dpi = dpi;
    plan.area.pos_x = collage.background_pos_x;
    plan.area.pos_y = collage.background_pos_y;
    plan.area.scale = collage.background_scale;
    plan.area.source_limit = source_limit;
    plan.items = collage.items;
    // Item positions are relative to the face, whose corner now lies `extra` inside the area: an
    // item at x = 10 with 20 mm of extension moves to 30. Only the plan's copies move, so the
    // caller's collage can be planned again.
    for (CollageItem& item : plan.items) {
        item.x += extra;
        item.y += extra;
    }
    // An unreadable background does not fail the plan; its size just stays empty.
    if (collage.background_image_path) {
        plan.background_size = sources.read_size(*collage.background_image_path);
    }

    const CollageCanvasSize rendered = collage_canvas_size(plan.area);
    plan.rendered_width = rendered.width;
    plan.rendered_height = rendered.height;
    const AxisFactors axes = print_axis_factors(factor_length, factor_width, crosswise);
    // The borders run round all four sides, so they take one mean factor instead of one per axis:
    // 1.02 and 0.98 give 1.0.
    const double avg = (factor_length + factor_width) / 2;
    uint32_t w = size_of(rendered.width * axes.horizontal);
    uint32_t h = size_of(rendered.height * axes.vertical);
    if (w == rendered.width && h == rendered.height) {
        // Nothing to scale: the picture is the rendering, at least one pixel a side.
        w = std::max(1u, w);
        h = std::max(1u, h);
    }
    // The image wrap replaces the sizes above, computing them from millimetres with the full frame
    // depth on each side: a 400 mm face with 40 mm depth at 254 dpi and factor 1 gives 480 / 25.4
    // * 254 = 4800 pixels.
    if (image_wrap) {
        w = size_of(axes.horizontal * (canvas.width_mm + 2 * canvas.frame_depth_mm) / 25.4 * dpi);
        h = size_of(axes.vertical * (canvas.height_mm + 2 * canvas.frame_depth_mm) / 25.4 * dpi);
    }
    ExportGeometry& g = plan.geometry;
    g.dpi = saturate_cast<uint32_t>(dpi);
    // Calibration factors that scale the picture to nothing (a profile stored before such
    // factors were refused) leave no print either.
    if (w == 0 || h == 0) return export_error(ExportError::Kind::InvalidCrop);
    g.target_width = w;
    g.target_height = h;
    // An overlap deeper than the frame gives 0 instead of a negative width; 40 mm of depth with 15
    // mm of overlap leaves 25 mm.
    g.wrap_px = px(std::max(canvas.frame_depth_mm - canvas.overlap_mm, 0.0) * avg, dpi);
    g.overlap_px = px(canvas.overlap_mm * avg, dpi);
    g.frame_px = px(canvas.frame_depth_mm * avg, dpi);
    g.back_px = px(canvas.back_margin_mm * avg, dpi);
    // Under the image wrap the target size already contains the frame sides, so a border would
    // count them twice.
    g.border = image_wrap ? 0 : effective_border(g.target_width, g.target_height, g.wrap_px);
    // Summed in 64 bits so that huge sizes cannot wrap round and pass the limit below. Once they
    // pass it they fit 32 bits, which makes the narrowing casts after it lossless.
    const uint64_t margins = 2 * (uint64_t(g.border) + g.back_px);
    const uint64_t sheet_w = g.target_width + margins, sheet_h = g.target_height + margins;
    // The rendering is held to the limit as well, since calibration can shrink a drawing that is
    // too large into a sheet that is not.
    const uint64_t drawn_w = std::max(1u, rendered.width), drawn_h = std::max(1u, rendered.height);
    if (sheet_w > max_side || sheet_h > max_side || drawn_w > max_side || drawn_h > max_side) {
        return export_error(ExportError::Kind::TooLarge,
                            uint_text(std::max(sheet_w, drawn_w)) + " x " +
                                uint_text(std::max(sheet_h, drawn_h)) + " pixels, at most " +
                                uint_text(max_side) + " a side");
    }
    g.canvas_width = uint32_t(sheet_w);
    g.canvas_height = uint32_t(sheet_h);

    const uint64_t drawing = collage_render_bytes(plan.items, plan.area, plan.background_size);
    const uint64_t picture = image_bytes(g.target_width, g.target_height, 3);
    // The two stages are compared, not added: the drawing together with the scaled picture, and
    // the export's own peak. The larger one decides.
    const uint64_t needed =
        std::max(add_bytes(drawing, picture), export_peak_bytes(g, 0, crosswise));
    if (!fits_available_memory(needed)) {
        // Shifting by 20 bits drops the fraction and the added 1 makes up for it, so 1.5 MB is
        // reported as 2 and the text never says 0 MB.
        return export_error(ExportError::Kind::OutOfMemory,
                            "a collage of " + uint_text(sheet_w) + " x " + uint_text(sheet_h) +
                                " pixels needs " + uint_text((needed >> 20) + 1) + " MB");
    }
    return plan;
}

RgbImage render_collage_picture(const CollageConfig& collage, const CollagePlan& plan,
                                const CollageSourceOpener& sources) {
    std::optional<CollageSource> background;
    if (collage.background_image_path) {
        // The preview needs the background only as large as it is drawn.
        uint32_t cover = 0;
        // Without a limit or a known size, `cover` stays 0, which the file opener takes as a
        // request for the full image. A computed edge is therefore at least 1.
        if (plan.area.source_limit && plan.background_size) {
            const auto fit = collage_background_fit(plan.area, plan.background_size->width,
                                                    plan.background_size->height);
            cover = std::max(1u, std::max(fit.scaled_width, fit.scaled_height));
        }
        background = sources.open(*collage.background_image_path, cover);
    }
    RgbImage drawn = render_collage(plan.items, collage.background_color,
                                    background ? &*background : nullptr, plan.area, sources);
    // Frees the decoded background before scaling, which needs memory for a second picture.
    background.reset();
    const ExportGeometry& g = plan.geometry;
    if (drawn.width == g.target_width && drawn.height == g.target_height) return drawn;
    return resize_exact(drawn, g.target_width, g.target_height);
}

// Uses the bare face, so wrap, margins and calibration do not show in the label.
std::string collage_size_text(const CanvasConfig& canvas) {
    return whole_mm(canvas.width_mm) + " x " + whole_mm(canvas.height_mm) + " mm";
}

std::optional<DecodedImage> read_collage_logo(const std::string& path) {
    auto bytes = read_file(path, kMaxImageFileBytes);
    if (!bytes) return std::nullopt;
    auto logo = decode_image_bytes(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()));
    if (!logo) return std::nullopt;
    return std::move(logo).value();
}

}  // namespace tvq

/*
 * Renders the preview of a single canvas print and answers it as a JPEG data URL together with the
 * pixel sizes of the print file. A request passes through source loading, cropping, resampling,
 * wrapping onto a white sheet, drawing of the print aids and encoding. The picture is laid out in
 * preview pixels through one millimetre scale, while the sizes answered are computed separately
 * from the canvas configuration. The command reads its arguments first and leaves the rendering to
 * the work it returns.
 */
#include "commands/canvas_prepare.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "codecs/image_decode.h"
#include "codecs/jpeg_save.h"
#include "commands/command_args.h"
#include "commands/command_families.h"
#include "commands/export/export_geometry.h"
#include "commands/export/print_tail.h"
#include "commands/image_load/previews.h"
#include "processing/backside.h"
#include "processing/crop.h"
#include "processing/edge_label.h"
#include "processing/markers.h"
#include "processing/panel_overlay.h"
#include "processing/resize.h"
#include "processing/wrap.h"
#include "utils/base64.h"
#include "utils/memory_budget.h"
#include "utils/numbers.h"

namespace tvq {
namespace {

constexpr std::string_view kCommand = "prepare_canvas";
// The JPEG limit on a side; a preview sheet beyond it cannot be encoded.
constexpr uint64_t kMaxSide = 65500;

Failure open_error(std::string_view cause) {
    return Failure{"Failed to open image: " + std::string(cause)};
}
Failure generation_error(std::string_view cause) {
    return Failure{"Preview generation failed: " + std::string(cause)};
}

// The pixels to draw from and the size of the original they stand for. The two differ when a
// reduced picture was loaded; crop rectangles are given in the full size and must be scaled by
// loaded over full before they touch the picture.
struct Source {
    DecodedImage picture;
    uint32_t full_width = 0;
    uint32_t full_height = 0;
};

// Picks the source in a fixed order: the full image when asked for, then the preview sent with the
// request, then a preview loaded from the path. Whichever is taken, a decoding failure ends the
// render; there is no falling through to the next source.
Result<Source> obtain_source(const CanvasPreviewRequest& r) {
    Source s;
    if (r.full_source) {
        auto full = open_full_image(r.image_path);
        if (!full) return open_error(full.error());
        s.picture = std::move(full.value());
        s.full_width = s.picture.width;
        s.full_height = s.picture.height;
        return s;
    }
    // The sent preview is used only with both original sizes, because without them a crop could
    // not be scaled onto it. If one is absent, the file is loaded instead.
    if (r.source_preview && r.orig_width && r.orig_height) {
        auto decoded = decode_source_preview(*r.source_preview);
        if (!decoded) return open_error(decoded.error());
        s.picture = std::move(decoded.value());
        s.full_width = *r.orig_width;
        s.full_height = *r.orig_height;
        return s;
    }
    auto loaded = load_preview_image(r.image_path);
    if (!loaded) return open_error(loaded.error());
    s.picture = std::move(loaded.value());
    auto size = read_image_size(r.image_path, std::nullopt);
    // If the size cannot be read, the loaded picture counts as full size, and crop coordinates are
    // then applied to it unscaled.
    s.full_width = size ? size->width : s.picture.width;
    s.full_height = size ? size->height : s.picture.height;
    return s;
}

struct Rect {
    uint32_t x = 0, y = 0, width = 1, height = 1;
};

// Answers a rectangle of at least one pixel that lies wholly inside the w x h picture. Both w and
// h must be at least 1, since w - 1 is unsigned and would wrap at 0; the caller refuses an empty
// picture before this. With a 6000 pixel wide original loaded at 1500, a crop at x 3000 and 3000
// wide becomes x 750 and 750 wide.
Rect crop_on_picture(const CanvasPreviewRequest& r, uint32_t w, uint32_t h, uint32_t full_w,
                     uint32_t full_h) {
    Rect c;
    if (r.crop) {
        // Multiply before dividing: a coordinate that lands exactly on a half pixel (the
        // middle of an odd-sized source) must round up, which a precomputed ratio can miss.
        auto scale = [](uint32_t v, uint32_t loaded, uint32_t full) {
            return round_saturate<uint32_t>(double(v) * double(loaded) / double(full));
        };
        // The corner is limited before the size, so that w - c.x is never below 1. A crop starting
        // at 6000 of 6000 on a 1500 pixel picture gives x 1499 and width 1.
        c.x = std::min(scale(r.crop->x, w, full_w), w - 1);
        c.y = std::min(scale(r.crop->y, h, full_h), h - 1);
        c.width = std::max(1u, std::min(scale(r.crop->width, w, full_w), w - c.x));
        c.height = std::max(1u, std::min(scale(r.crop->height, h, full_h), h - c.y));
        return c;
    }
    // Without a crop, the largest centred rectangle of the face's aspect is taken. A 1500 x 1000
    // picture for a square face is wider than the face, so the height stays 1000, the width
    // becomes 1000 and x is 250.
    const double aspect = r.config.width_mm / r.config.height_mm;
    if (double(w) / double(h) > aspect) {
        c.width = std::min(round_saturate<uint32_t>(aspect * h), w);
        c.height = h;
    } else {
        c.width = w;
        c.height = std::min(round_saturate<uint32_t>(w / aspect), h);
    }
    // A front of no size (or no sensible aspect) still crops one pixel, not nothing.
    c.width = std::max(1u, c.width);
    c.height = std::max(1u, c.height);
    // Integer halving: when the remainder is odd, the extra pixel is cut from the right or the
    // bottom.
    c.x = (w - c.width) / 2;
    c.y = (h - c.height) / 2;
    return c;
}

bool fields_ask_for_diagram(const EdgeLabelConfig& label) {
    return std::find(label.fields.begin(), label.fields.end(), EdgeLabelField::PanelDiagram) !=
           label.fields.end();
}

// Tries the banded encoder first and falls back to the plain baseline encoder at the same quality,
// so a failure is reported only when the second attempt fails too.
Result<std::vector<uint8_t>> encode_preview(const RgbImage& canvas) {
    // TurboJPEG's pixels, in bands of 128 rows on the pool: the page waits for every preview.
    auto banded = jpeg_encode_bands(canvas, turbojpeg_settings(80), kJpegBandRowUnit);
    if (banded) return banded->joined();
    return jpeg_encode_baseline(canvas, 80);
}

}  // namespace

MarkerConfig default_preview_marker_config() {
    MarkerConfig m;
    m.show_cut_lines = true;
    m.show_fold_lines = true;
    m.show_staple_marks = true;
    m.staple_spacing_mm = 50.0;
    m.line_color = {91, 156, 245};
    m.line_width = 0.2;
    m.show_image_border = false;
    m.show_hanging_points = true;
    m.show_print_direction = false;
    return m;
}

PreviewResult nominal_preview_sizes(const CanvasConfig& c) {
    PreviewResult p;
    // The export's own geometry, so that the sizes shown are the file's: each part rounded
    // as the export rounds it, at the resolution it prints a source that gives enough pixels.
    const uint32_t dpi = std::max(c.output_dpi, kMinExportDpi);
    // These two are set before the geometry is worked out, so they are still answered when it
    // fails and the sheet size stays 0 x 0.
    p.frame_depth_px = px(c.frame_depth_mm, dpi);
    p.back_margin_px = px(c.back_margin_mm, dpi);
    auto sized = export_geometry_at(c, dpi, 1.0, 1.0, false, ExportFormat::Tiff);
    if (!sized) return p;
    const ExportGeometry& g = sized.value();
    p.output_width_px = g.canvas_width;
    p.output_height_px = g.canvas_height;
    return p;
}

Result<PreviewResult> render_canvas_preview(const CanvasPreviewRequest& r) {
    const CanvasConfig& cfg = r.config;
    auto source = obtain_source(r);
    if (!source) return source.failure();
    const DecodedImage& picture = source->picture;
    if (picture.width == 0 || picture.height == 0) return open_error("the image has no pixels");

    // Crop, then stretch the crop to the print area's aspect at the preview's long edge.
    const Rect crop =
        crop_on_picture(r, picture.width, picture.height, source->full_width, source->full_height);
    const bool image_wrap = cfg.wrap_method.kind == WrapMethod::Kind::ImageWrap;
    // How far the picture reaches past the face on each side. An image wrap carries it over the
    // whole frame depth, any other wrap only over the overlap. A 300 x 200 mm face with a 20 mm
    // frame and 5 mm overlap gives 340 x 240 mm in the first case and 310 x 210 mm in the second.
    const double extra = image_wrap ? cfg.frame_depth_mm : cfg.overlap_mm;
    const double area_w = cfg.width_mm + 2 * extra, area_h = cfg.height_mm + 2 * extra;
    // A requested long edge is held between 500 and 8000 pixels; without one it is 1000.
    const uint32_t long_edge = r.long_edge ? std::clamp(*r.long_edge, 500u, 8000u) : 1000u;
    const double aspect = area_w / area_h;
    uint32_t preview_w = long_edge, preview_h = long_edge;
    // The longer side takes the long edge and the other follows the aspect: 340 x 240 mm at 1000
    // pixels gives 1000 x 706.
    if (aspect >= 1) {
        preview_h = round_saturate<uint32_t>(long_edge / aspect);
    } else {
        preview_w = round_saturate<uint32_t>(aspect * long_edge);
    }
    preview_w = std::max(1u, preview_w);
    preview_h = std::max(1u, preview_h);
    const RgbImage resized =
        resample(to_rgb(crop_image(picture, crop.x, crop.y, crop.width, crop.height)), preview_w,
                 preview_h, ResampleFilter::Triangle);

    // Every length in millimetres becomes preview pixels through one scale.
    const double s = double(preview_w) / area_w;
    // The part of the frame that the picture's overlap leaves uncovered. An overlap deeper than
    // the frame would make it negative, hence the floor at 0.
    const uint32_t wrap_px =
        round_saturate<uint32_t>(std::max(cfg.frame_depth_mm - cfg.overlap_mm, 0.0) * s);
    const uint32_t overlap_px = round_saturate<uint32_t>(cfg.overlap_mm * s);
    const uint32_t frame_px = round_saturate<uint32_t>(cfg.frame_depth_mm * s);
    const uint32_t back_px = round_saturate<uint32_t>(cfg.back_margin_mm * s);
    const uint32_t preview_dpi = std::max(1u, round_saturate<uint32_t>(s * 25.4));

    // With an image wrap the resized picture already covers the sides, so adding a border would
    // count the frame depth twice.
    const uint32_t border = image_wrap ? 0 : wrap_px;
    const WrappedSize wrapped = wrapped_size(resized.width, resized.height, border);
    // Widened to 64 bits before adding, so that an oversized sheet is seen by the check below
    // instead of wrapping round to a small number.
    const uint64_t canvas_w = wrapped.width + 2 * uint64_t(back_px);
    const uint64_t canvas_h = wrapped.height + 2 * uint64_t(back_px);
    // Has to come before the sheet is allocated. The side limits are tested first, which also
    // keeps the byte count, three per pixel, far inside 64 bits.
    if (canvas_w > kMaxSide || canvas_h > kMaxSide ||
        !fits_available_memory(canvas_w * canvas_h * 3)) {
        return generation_error("a preview sheet of " + uint_text(canvas_w) + " x " +
                                uint_text(canvas_h) + " pixels is too large");
    }
    RgbImage canvas = RgbImage::uninitialized(uint32_t(canvas_w), uint32_t(canvas_h));
    // The sheet starts with undefined samples, and the wrapped picture is placed inside the back
    // margin, so the margin has to be filled with white here.
    std::fill(canvas.samples.begin(), canvas.samples.end(), uint8_t{255});
    wrap_into(WrapTarget{canvas, back_px, back_px}, resized, cfg.wrap_method, border, r.feather);

    // The aids go on after the wrap, which would otherwise paint over them. They are drawn in turn
    // on the same sheet, so where two meet, the later one lies on top.
    draw_markers(canvas, back_px, frame_px, preview_dpi, r.markers);
    if (r.logo) {
        // A logo that cannot be read is left out without a message.
        if (auto logo = decode_image_file(r.logo->file_path)) {
            draw_backside_logo(canvas, back_px, logo.value(), *r.logo);
        }
    }
    if (r.label.enabled) {
        draw_edge_label(canvas, back_px, frame_px, overlap_px, preview_dpi, r.label, r.file_name,
                        face_size_text(cfg.width_mm, cfg.height_mm),
                        uint_text(cfg.output_dpi) + " DPI");
    }
    // Depends on the label's field list but not on its enabled switch, so the diagram can appear
    // without the label text.
    if (r.multi_panel && r.panel_index && fields_ask_for_diagram(r.label)) {
        const bool label_on_end = r.label.position == EdgeLabelPosition::Top ||
                                  r.label.position == EdgeLabelPosition::Bottom;
        // False only for a label on the top or bottom that is aligned right; the diagram then
        // gives up the right side to the label.
        const bool right = !(label_on_end && r.label.alignment == EdgeLabelAlignment::Right);
        draw_panel_overlay(canvas, *r.multi_panel, *r.panel_index, back_px, frame_px, right);
    }

    auto jpeg = encode_preview(canvas);
    if (!jpeg) return generation_error(jpeg.error());
    PreviewResult result = nominal_preview_sizes(cfg);
    result.preview_data_url = "data:image/jpeg;base64," + base64_encode(jpeg.value());
    return result;
}

const json::RecordDef<PreviewResult>& record_def(json::Type<PreviewResult>) {
    static const json::RecordDef<PreviewResult> def{
        "PreviewResult",
        {
            json::field("previewDataUrl", &PreviewResult::preview_data_url),
            json::field("outputWidthPx", &PreviewResult::output_width_px),
            json::field("outputHeightPx", &PreviewResult::output_height_px),
            json::field("frameDepthPx", &PreviewResult::frame_depth_px),
            json::field("backMarginPx", &PreviewResult::back_margin_px),
        }};
    return def;
}

namespace {

const json::RecordDef<CanvasPreviewRequest>& preview_args() {
    using R = CanvasPreviewRequest;
    // These defaults apply to calls through the command. Code that fills a CanvasPreviewRequest
    // itself gets the struct's own member values, so markers and label must then be set by hand.
    static const json::RecordDef<R> def{
        "CanvasPreviewRequest",
        {
            json::field("imagePath", &R::image_path),
            json::field("config", &R::config),
            json::field("crop", &R::crop),
            json::field("feather", &R::feather).or_default(3),
            json::field("markerConfig", &R::markers).or_default(default_preview_marker_config()),
            json::field("edgeLabelConfig", &R::label).or_default(default_edge_label_config()),
            json::field("fileName", &R::file_name).or_default(""),
            json::field("logoProfile", &R::logo),
            json::field("sourcePreview", &R::source_preview),
            json::field("origWidth", &R::orig_width),
            json::field("origHeight", &R::orig_height),
            json::field("multiPanelConfig", &R::multi_panel),
            json::field("currentPanelIndex", &R::panel_index),
            json::field("previewLongEdge", &R::long_edge),
            json::field("fullSource", &R::full_source).or_default(false),
        },
    };
    return def;
}

Result<HeavyWork> prepare_canvas(AppContext&, const CommandArgs& args) {
    auto read = read_args(args, kCommand, preview_args());
    if (!read) return read.failure();
    // The request is moved into the closure because the work runs after this function has
    // returned, when the arguments may be gone.
    return HeavyWork([request = std::move(read).value()]() -> CommandAnswer {
        auto result = render_canvas_preview(request);
        if (!result) return result.failure();
        return json::to_compact(result.value());
    });
}

}  // namespace

void register_canvas_prepare_commands(std::vector<CommandSpec>& table) {
    table.push_back(
        heavy_command(std::string(kCommand), "Prepare thread panicked", prepare_canvas));
}

}  // namespace tvq

/*
 * Renders a small picture of a collage print and answers it as a JPEG data URL with the sheet's
 * measures in preview pixels. It shares planning, picture rendering and sheet composition with the
 * export but runs them at a low dpi derived from the face size, with reduced sources and neutral
 * calibration factors. The plan comes first, since its geometry places everything drawn
 * afterwards. The sheet is then encoded in memory and no file is written.
 */
#include <new>

#include "codecs/jpeg_save.h"
#include "commands/collage/collage_commands.h"
#include "commands/collage/collage_print.h"
#include "commands/collage/collage_sources.h"
#include "commands/command_args.h"
#include "commands/command_families.h"
#include "commands/export/print_canvas.h"
#include "processing/backside.h"
#include "processing/edge_label.h"
#include "processing/markers.h"
#include "utils/base64.h"
#include "utils/numbers.h"

namespace tvq {
namespace {

constexpr std::string_view kCommand = "prepare_collage_preview";
constexpr uint32_t kPreviewFace = 800;
constexpr uint32_t kPreviewSourceLimit = 1200;
constexpr int kPreviewQuality = 80;
constexpr size_t kPreviewBuffer = 128 * 1024;

// The three optionals decide what is drawn: an empty one leaves its aid out altogether.
// prepare_canvas differs here, as it fills in default markers and a default label.
struct PreviewArgs {
    CollageConfig collage;
    CanvasConfig canvas;
    std::optional<MarkerConfig> markers;
    std::optional<EdgeLabelConfig> label;
    std::optional<LogoProfile> logo;
};

const json::RecordDef<PreviewArgs>& preview_args() {
    static const json::RecordDef<PreviewArgs> def{
        "PreviewArgs",
        {
            collage_config_arg("collageConfig", &PreviewArgs::collage),
            json::field("canvasConfig", &PreviewArgs::canvas),
            json::field("markerConfig", &PreviewArgs::markers),
            json::field("edgeLabelConfig", &PreviewArgs::label),
            json::field("logoProfile", &PreviewArgs::logo),
        },
    };
    return def;
}

Result<HeavyWork> prepare_collage_preview(AppContext&, const CommandArgs& args) {
    auto read = read_args(args, kCommand, preview_args());
    if (!read) return read.failure();
    return HeavyWork([a = std::move(read).value()]() -> CommandAnswer {
        // The guard sits in the command's work, not in render_collage_preview, so code that calls
        // the renderer directly has to expect std::bad_alloc itself.
        try {
            auto preview = render_collage_preview(a.collage, a.canvas, a.markers, a.label, a.logo,
                                                  collage_file_sources());
            if (!preview) return preview.failure();
            return json::to_compact(*preview);
        } catch (const std::bad_alloc&) {
            return Failure{export_error(ExportError::Kind::OutOfMemory,
                                        "the collage preview does not fit in memory")
                               .message()};
        }
    });
}

}  // namespace

// Both sides of the face must be above zero, as each is divided by. A 600 x 400 mm face is 800
// pixels across at about 33.9 dpi. A 400 x 600 mm face gets 533 pixels across, which makes it
// about 800 high.
CollagePreviewScale collage_preview_scale(const CanvasConfig& canvas) {
    const double r = canvas.width_mm / canvas.height_mm;
    CollagePreviewScale s;
    s.face_width = r >= 1 ? kPreviewFace : round_saturate<uint32_t>(r * kPreviewFace);
    // Worked out from the rounded width, so the dpi matches the whole number of pixels the face
    // really gets.
    s.dpi = s.face_width / (canvas.width_mm / 25.4);
    return s;
}

Result<PreviewResult> render_collage_preview(const CollageConfig& collage,
                                             const CanvasConfig& canvas,
                                             const std::optional<MarkerConfig>& markers,
                                             const std::optional<EdgeLabelConfig>& label,
                                             const std::optional<LogoProfile>& logo,
                                             const CollageSourceOpener& sources) {
    const double dpi = collage_preview_scale(canvas).dpi;
    // Factors of 1.0 leave the size uncalibrated, and the source limit keeps large photographs
    // from being held at full size for a small picture.
    auto planned = plan_collage(collage, canvas, dpi, 1.0, 1.0, false, kPreviewSourceLimit,
                                kMaxCanvasSide, sources);
    if (!planned) return Failure{planned.error()};
    const CollagePlan& plan = planned.value();
    const ExportGeometry& g = plan.geometry;

    RgbImage picture = render_collage_picture(collage, plan, sources);
    RgbImage sheet = compose_print_canvas(picture, canvas.wrap_method, g, 3);
    // The picture is on the sheet by now, so its memory is released before drawing and encoding.
    picture = RgbImage{};
    if (markers) draw_markers(sheet, g.back_px, g.frame_px, g.dpi, *markers);
    if (logo) {
        // A logo that cannot be read is skipped and the preview still succeeds.
        if (auto image = read_collage_logo(logo->file_path)) {
            draw_backside_logo(sheet, g.back_px, *image, *logo);
        }
    }
    if (label) {
        draw_edge_label(sheet, g.back_px, g.frame_px, g.overlap_px, g.dpi, *label, "Collage",
                        collage_size_text(canvas), "");
    }

    auto jpeg = jpeg_encode_baseline(sheet, kPreviewQuality, kPreviewBuffer);
    if (!jpeg) return Failure{"JPEG encode failed: " + jpeg.error()};
    PreviewResult result;
    result.preview_data_url = "data:image/jpeg;base64," + base64_encode(*jpeg);
    // Measured on the sheet just drawn, unlike prepare_canvas, which answers the sizes of the
    // print file in the same fields.
    result.output_width_px = sheet.width;
    result.output_height_px = sheet.height;
    result.frame_depth_px = g.frame_px;
    result.back_margin_px = g.back_px;
    return result;
}

void register_collage_commands(std::vector<CommandSpec>& table) {
    table.push_back(
        heavy_command(std::string(kCommand), "Collage preview cancelled", prepare_collage_preview));
    // Registers the export as well, so one call puts both collage commands in the table.
    register_collage_export_command(table);
}

}  // namespace tvq

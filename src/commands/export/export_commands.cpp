#include "commands/export/export_commands.h"

#include <string>
#include <utility>

#include "commands/command_args.h"
#include "commands/command_families.h"
#include "commands/export/export_pipeline.h"
#include "records/calibration_profile.h"
#include "records/canvas_config.h"
#include "records/edge_label_config.h"
#include "records/export_config.h"
#include "records/logo_profile.h"
#include "records/marker_config.h"
#include "utils/paths.h"

namespace tvq {
namespace {

constexpr std::string_view kExportCanvas = "export_canvas";

struct CanvasExportArgs {
    std::string image_path;
    std::string output_path;
    CanvasConfig config;
    ExportConfig export_config;
    MarkerConfig marker_config;
    std::optional<EdgeLabelConfig> edge_label;
    std::optional<CropRect> crop;
    std::optional<uint32_t> feather;
    // Read so that a malformed one fails the call; the back margin's logo comes from
    // `logo_profile` alone.
    std::optional<BacksideConfig> backside;
    std::optional<LogoProfile> logo_profile;
    std::optional<PrintOrientation> orientation;
};

// In the order of the call's keys; the first that is missing or malformed fails the call.
Result<CanvasExportArgs> read_canvas_export_args(const CommandArgs& args) {
    const std::string_view c = kExportCanvas;
    CanvasExportArgs a;
    Failure f;
    if (read_into(required_arg<std::string>(args, c, "imagePath"), a.image_path, f) &&
        read_into(required_arg<std::string>(args, c, "outputPath"), a.output_path, f) &&
        read_into(required_arg<CanvasConfig>(args, c, "config"), a.config, f) &&
        read_into(read_export_config_arg(args, c), a.export_config, f) &&
        read_into(required_arg<MarkerConfig>(args, c, "markerConfig"), a.marker_config, f) &&
        read_into(optional_arg<EdgeLabelConfig>(args, c, "edgeLabelConfig"), a.edge_label, f) &&
        read_into(optional_arg<CropRect>(args, c, "crop"), a.crop, f) &&
        read_into(optional_arg<uint32_t>(args, c, "feather"), a.feather, f) &&
        read_into(read_backside_config_arg(args, c), a.backside, f) &&
        read_into(optional_arg<LogoProfile>(args, c, "logoProfile"), a.logo_profile, f) &&
        read_into(optional_arg<PrintOrientation>(args, c, "orientation"), a.orientation, f)) {
        return a;
    }
    return f;
}

std::string canvas_export_answer(const ExportResult& main) {
    json::Writer w;
    w.begin_object();
    w.member("main", main);
    w.key("backside");
    w.null_value();
    w.end_object();
    return w.take();
}

// The worker's body: the pipeline with the defaults, the calibration and the progress events.
CommandAnswer run_canvas_export(AppContext& ctx, CanvasExportArgs a) {
    ExportJob job;
    job.edge_label = a.edge_label ? std::move(*a.edge_label) : default_edge_label_config();
    job.file_name = path_file_name_or(a.image_path, "unknown");
    emit_export_progress(ctx, 1, kStepLoading);
    const CalibrationFactors calibration = active_calibration(ctx);
    job.crosswise = export_runs_crosswise(a.orientation, calibration.orientation);
    job.feather = a.feather.value_or(3);
    job.image_path = std::move(a.image_path);
    job.output_path = std::move(a.output_path);
    job.canvas = std::move(a.config);
    job.factor_length = calibration.factor_length;
    job.factor_width = calibration.factor_width;
    job.export_config = a.export_config;
    job.markers = a.marker_config;
    job.crop = a.crop;
    job.logo = std::move(a.logo_profile);

    auto outcome = export_canvas_file(
        job, &ctx.export_control().cancel,
        [&ctx](uint32_t step, std::string_view label) { emit_export_progress(ctx, step, label); });
    if (!outcome) {
        if (outcome.failure().kind == ExportError::Kind::Cancelled)
            return Failure{std::string(kExportCancelledAnswer)};
        return Failure{outcome.error()};
    }
    emit_export_progress(ctx, 5, kStepDone);
    return canvas_export_answer(outcome.value());
}

Result<HeavyWork> prepare_canvas_export(AppContext& ctx, const CommandArgs& args) {
    auto read = read_canvas_export_args(args);
    if (!read) return read.failure();
    ctx.export_control().cancel.exchange(false);
    return HeavyWork([&ctx, a = std::move(read).value()]() mutable {
        return run_canvas_export(ctx, std::move(a));
    });
}

CommandAnswer cancel_export(AppContext& ctx, const CommandArgs&) {
    ctx.export_control().cancel.exchange(true);
    return JsonText("null");
}

}  // namespace

void emit_export_progress(AppContext& ctx, uint32_t step, std::string_view label) {
    json::Writer w;
    w.begin_object();
    w.member("step", step);
    w.member("totalSteps", kExportTotalSteps);
    w.key("label");
    w.string_value(label);
    w.end_object();
    (void)ctx.emit("export-progress", w.text());
}

bool export_runs_crosswise(const std::optional<PrintOrientation>& requested,
                           const std::optional<PrintOrientation>& calibration_default) {
    const auto chosen = requested ? requested : calibration_default;
    return chosen == PrintOrientation::Crosswise;
}

void register_export_commands(std::vector<CommandSpec>& table) {
    table.push_back(
        heavy_command(std::string(kExportCanvas), "Export thread panicked", prepare_canvas_export));
    table.push_back(sync_command("cancel_export", cancel_export));
}

}  // namespace tvq

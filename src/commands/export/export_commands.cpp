/*
 * Fills the command table with an export that runs as heavy work and a cancel that answers at
 * once. The export's prepare step reads the arguments and returns a closure owning the job; that
 * closure adds the calibration, runs the pipeline and turns its outcome into an answer. The two
 * commands meet in one atomic flag held by the context: the cancel sets it, the pipeline polls it.
 * Progress travels separately, as events.
 */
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

// The first argument that is missing or malformed fails the call. The backside config is only
// checked: the back margin's logo comes from the logo profile alone.
const json::RecordDef<ExportJob>& canvas_export_args() {
    static const json::RecordDef<ExportJob> def{
        "ExportJob",
        json::fields<ExportJob>(
            json::field("imagePath", &ExportJob::image_path),
            json::member_fields(&ExportJob::print,
                                print_job_fields({.output = "outputPath", .canvas = "config"})),
            json::field("crop", &ExportJob::crop),
            checked_only_arg<ExportJob, std::optional<BacksideConfig>>("backsideConfig")),
    };
    return def;
}

std::string canvas_export_answer(const ExportResult& main) {
    json::Writer w;
    w.begin_object();
    w.member("main", main);
    // The key stays in the answer with null, since this command writes a single print file.
    w.key("backside");
    w.null_value();
    w.end_object();
    return w.take();
}

// The worker's body: the pipeline with the calibration and the progress events.
CommandAnswer run_canvas_export(AppContext& ctx, ExportJob job) {
    // The call does not supply file_name; the edge label and the timing line take it from here, so
    // it must be set before the pipeline starts.
    job.file_name = path_file_name_or(job.image_path, "unknown");
    emit_export_progress(ctx, 1, kStepLoading);
    calibrate(job.print, active_calibration(ctx));

    auto outcome = export_canvas_file(
        job, &ctx.export_control().cancel,
        [&ctx](uint32_t step, std::string_view label) { emit_export_progress(ctx, step, label); });
    if (!outcome) {
        // The kind, not the text, tells a cancel from a failure; its usual message gives way to
        // the fixed marker.
        if (outcome.failure().kind == ExportError::Kind::Cancelled)
            return Failure{std::string(kExportCancelledAnswer)};
        return Failure{outcome.error()};
    }
    emit_export_progress(ctx, 5, kStepDone);
    return canvas_export_answer(outcome.value());
}

Result<HeavyWork> prepare_canvas_export(AppContext& ctx, const CommandArgs& args) {
    auto read = read_args(args, kExportCanvas, canvas_export_args());
    if (!read) return read.failure();
    // Cleared before the work is handed over: done inside the worker, it would wipe out a cancel
    // that arrived while the work was waiting to start. A call with bad arguments returns earlier
    // and leaves the flag alone.
    ctx.export_control().cancel.exchange(false);
    // The job is moved out when the work runs, so the closure serves one run. The context is held
    // by reference and must outlive it.
    return HeavyWork([&ctx, job = std::move(read).value()]() mutable {
        return run_canvas_export(ctx, std::move(job));
    });
}

CommandAnswer cancel_export(AppContext& ctx, const CommandArgs&) {
    // Does not wait for the export, which stops at its next check; after the last check, just
    // before writing, the file is still written.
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

void register_export_commands(std::vector<CommandSpec>& table) {
    table.push_back(
        heavy_command(std::string(kExportCanvas), "Export thread panicked", prepare_canvas_export));
    table.push_back(sync_command("cancel_export", cancel_export));
}

}  // namespace tvq

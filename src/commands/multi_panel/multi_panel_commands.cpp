// The multi-panel commands: the arrangement of the panels on the image, the assembly view and
// the export of every panel.

#include <optional>
#include <string>
#include <utility>

#include "commands/command_args.h"
#include "commands/command_families.h"
#include "commands/export/export_commands.h"
#include "commands/multi_panel/assembly_view.h"
#include "commands/multi_panel/panel_export.h"
#include "processing/multi_panel.h"
#include "records/calibration_profile.h"
#include "records/canvas_config.h"
#include "records/multi_panel.h"
#include "utils/paths.h"

namespace tvq {
namespace {

// Each of these names serves both for reading the arguments and for registering the command, so
// the two cannot drift apart.
constexpr std::string_view kArrange = "calculate_panel_arrangement";
constexpr std::string_view kAssembly = "prepare_assembly_view";
constexpr std::string_view kExport = "export_multi_panel";

// The layout is worked out from sizes alone; no image is opened for it.
struct ArrangementArgs {
    MultiPanelConfig config;
    uint32_t width = 0;
    uint32_t height = 0;
    double depth = 0;
    bool image_wrap = false;
    // Without the image wrap the print reaches beyond each face by the overlap.
    double overlap = 0;
};

// overlapMm is the one field here with a default: a request without it is read as 0.0.
const json::RecordDef<ArrangementArgs>& arrangement_args() {
    using A = ArrangementArgs;
    static const json::RecordDef<A> def{
        "ArrangementArgs",
        {
            json::field("multiPanelConfig", &A::config),
            json::field("imageWidth", &A::width),
            json::field("imageHeight", &A::height),
            json::field("frameDepthMm", &A::depth),
            json::field("isImageWrap", &A::image_wrap),
            json::field("overlapMm", &A::overlap).or_default(0.0),
        },
    };
    return def;
}

// The fields are read straight into the renderer's own request type. The limit on panelRects also
// bounds the search that looks up a rectangle for each panel.
const json::RecordDef<AssemblyViewRequest>& assembly_view_args() {
    using R = AssemblyViewRequest;
    static const json::RecordDef<R> def{
        "AssemblyViewRequest",
        {
            json::field("imagePath", &R::image_path),
            json::field("multiPanelConfig", &R::config),
            json::field("panelRects", &R::rects).at_most(kMaxPanels),
            json::field("canvasConfig", &R::canvas),
            json::field("sourcePreview", &R::source_preview),
            json::field("origWidth", &R::orig_width),
            json::field("origHeight", &R::orig_height),
        },
    };
    return def;
}

// Returns its answer directly instead of a HeavyWork, as it only computes and serializes the
// layout.
CommandAnswer calculate_panel_arrangement(AppContext&, const CommandArgs& args) {
    auto read = read_args(args, kArrange, arrangement_args());
    if (!read) return read.failure();
    const ArrangementArgs& a = read.value();
    const uint32_t width = a.width, height = a.height;
    const PanelArrangement arrangement =
        arrange_panels(a.config, width, height, a.image_wrap, a.depth, a.overlap);
    // The check yields a message only when it objects; the whole arrangement is then refused and
    // nothing is serialized.
    if (auto message = validate_panel_rects(arrangement, width, height))
        return Failure{std::move(*message)};
    json::Writer w;
    if (Status written = serialize_panel_arrangement(w, arrangement); !written)
        return written.failure();
    return w.take();
}

Result<HeavyWork> prepare_assembly_view(AppContext&, const CommandArgs& args) {
    auto read = read_args(args, kAssembly, assembly_view_args());
    if (!read) return read.failure();
    // The arguments are already read at this point, so a malformed request fails before any work
    // is handed over. The closure owns the request and does not depend on args when it runs.
    return HeavyWork([request = std::move(read).value()]() -> CommandAnswer {
        auto view = render_assembly_view(request);
        if (!view) return view.failure();
        return json::to_compact(view.value());
    });
}

// The backside config is only checked: the panel files take nothing from it.
const json::RecordDef<MultiPanelExportJob>& panel_export_args() {
    using Job = MultiPanelExportJob;
    // member_fields places the shared print settings in Job::print. The two names given are the
    // JSON keys for output and canvas, so print.output holds a folder here, to which plan_panels
    // adds the file names.
    static const json::RecordDef<Job> def{
        "MultiPanelExportJob",
        json::fields<Job>(
            json::field("imagePath", &Job::image_path),
            json::field("multiPanelConfig", &Job::config),
            json::field("panelRects", &Job::rects).at_most(kMaxPanels),
            json::member_fields(
                &Job::print, print_job_fields({.output = "outputDir", .canvas = "canvasConfig"})),
            checked_only_arg<Job, std::optional<BacksideConfig>>("backsideConfig")),
    };
    return def;
}

// The panel value counts the panels started so far and does not say which one it is. Calls come
// from the export's worker threads, so events may arrive out of order; an event that cannot be
// sent does not stop the export.
void emit_multi_panel_progress(AppContext& ctx, uint32_t panel, uint32_t total) {
    json::Writer w;
    w.begin_object();
    w.member("panel", panel);
    w.member("total", total);
    w.end_object();
    (void)ctx.emit("multi-panel-export-progress", w.text());
}

// The worker's body: the calibration read once, the orientation in force.
CommandAnswer run_panel_export(AppContext& ctx, MultiPanelExportJob job) {
    // job.print has to be final before export_panels, which plans every panel's geometry from its
    // factors.
    calibrate(job.print, active_calibration(ctx));
    auto outcome = export_panels(
        job,
        [&ctx](uint32_t panel, uint32_t total) { emit_multi_panel_progress(ctx, panel, total); },
        &ctx.export_control().cancel);
    if (!outcome) {
        // The page knows a cancel by its marker; the note after it says which panels stay.
        if (outcome.failure().kind == ExportError::Kind::Cancelled)
            return Failure{std::string(kExportCancelledAnswer) + outcome.failure().set_note};
        return Failure{outcome.error()};
    }
    return json::to_compact(outcome.value());
}

Result<HeavyWork> prepare_panel_export(AppContext& ctx, const CommandArgs& args) {
    auto read = read_args(args, kExport, panel_export_args());
    if (!read) return read.failure();
    // Cleared when the work is prepared, not when it starts, so a cancel that arrives in between
    // still stops this export. A request with unreadable arguments returns earlier and leaves the
    // flag alone.
    ctx.export_control().cancel.exchange(false);
    // The closure is mutable because it moves the job out when it runs, so it is good for one run.
    // It holds ctx by reference, which therefore has to outlive the work.
    return HeavyWork([&ctx, job = std::move(read).value()]() mutable {
        return run_panel_export(ctx, std::move(job));
    });
}

}  // namespace

// The kind of registration follows the function's return type: a direct answer goes through
// task_command, a HeavyWork through heavy_command.
void register_multi_panel_commands(std::vector<CommandSpec>& table) {
    table.push_back(task_command(std::string(kArrange), calculate_panel_arrangement));
    table.push_back(heavy_command(std::string(kAssembly), "Assembly view task cancelled",
                                  prepare_assembly_view));
    table.push_back(heavy_command(std::string(kExport), "Multi-panel export thread panicked",
                                  prepare_panel_export));
}

}  // namespace tvq

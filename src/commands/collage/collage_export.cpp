/*
 * Writes a collage print to a file. The command reads its arguments, and the work it returns
 * applies the active calibration and runs the export, which plans the layout, renders the picture,
 * composes the wrapped sheet and hands it to the shared print finishing. The plan's geometry is
 * used by all the later steps, so picture, sheet and aids agree on the same pixel sizes.
 * Calibration must be applied to the job before planning, because the plan takes its factors from
 * there.
 */
#include <algorithm>
#include <filesystem>
#include <new>
#include <system_error>

#include "codecs/source_profile.h"
#include "commands/collage/collage_commands.h"
#include "commands/collage/collage_print.h"
#include "commands/collage/collage_sources.h"
#include "commands/command_args.h"
#include "commands/command_families.h"
#include "commands/export/export_commands.h"
#include "commands/export/print_canvas.h"
#include "commands/export/print_tail.h"
#include "commands/image_load/heic.h"
#include "records/calibration_profile.h"
#include "utils/numbers.h"

namespace tvq {
namespace {

constexpr std::string_view kCommand = "export_collage";
// The collage's mirror wrap blends its seams over this many pixels, whatever `feather` says.
constexpr uint32_t kCollageFeather = 3;

const json::RecordDef<CollageExportJob>& collage_export_args() {
    static const json::RecordDef<CollageExportJob> def{
        "CollageExportJob",
        json::fields<CollageExportJob>(
            collage_config_arg("collageConfig", &CollageExportJob::collage),
            json::member_fields(
                &CollageExportJob::print,
                print_job_fields({.output = "outputPath", .canvas = "canvasConfig"}))),
    };
    return def;
}

// The profile of the first item, in list order, whose image carries one.
std::optional<IccProfile> first_item_profile(const CollageConfig& collage) {
    // An item with no image, an unresolvable path or no profile is passed over without an error.
    // The background image is not consulted, so a collage whose background alone carries a profile
    // yields none.
    for (const CollageItem& item : collage.items) {
        if (!item.image_path) continue;
        auto readable = resolve_readable_path(*item.image_path);
        if (!readable) continue;
        if (auto profile = source_icc_profile(*readable)) return profile;
    }
    return std::nullopt;
}

// Whether the print would take the place of one of the photographs it is made of.
bool replaces_a_source(const CollageConfig& collage, const std::string& output_path) {
    auto same = [&](const std::optional<std::string>& path) {
        std::error_code ec;
        // Compares the files themselves rather than the spelling of their paths, so a relative
        // path or a link to the same file is caught too. The error code keeps a failed comparison
        // from throwing: an output that does not exist yet counts as different.
        return path && std::filesystem::equivalent(*path, output_path, ec);
    };
    if (same(collage.background_image_path)) return true;
    return std::any_of(collage.items.begin(), collage.items.end(),
                       [&](const CollageItem& item) { return same(item.image_path); });
}

Result<ExportResult, ExportError> run_collage_export(const CollageExportJob& job) {
    // Done before any other work, since writing the print would replace a photograph the collage
    // is made from.
    if (replaces_a_source(job.collage, job.print.output)) {
        return export_error(ExportError::Kind::Write,
                            "the output file is one of the collage's images");
    }
    const CollageSourceOpener sources = collage_file_sources();
    const double dpi = job.print.canvas.output_dpi;
    // The empty optional sets no limit on the source size, where the preview passes one. The
    // largest side allowed depends on the export format, so the same collage can be refused for
    // one format and accepted for another.
    auto planned = plan_collage(job.collage, job.print.canvas, dpi, job.print.factor_length,
                                job.print.factor_width, job.print.crosswise, std::nullopt,
                                max_canvas_side(job.print.export_config.format), sources);
    if (!planned) return planned.failure();
    const CollagePlan& plan = planned.value();
    const ExportGeometry& g = plan.geometry;

    RgbImage picture = render_collage_picture(job.collage, plan, sources);
    RgbImage sheet =
        compose_print_canvas(picture, job.print.canvas.wrap_method, g, kCollageFeather);
    // Frees the picture's pixels once they are on the sheet, so that two print-size buffers are
    // not held through the finishing.
    picture = RgbImage{};

    const std::optional<IccProfile> icc = first_item_profile(job.collage);
    // Declared at this level because the tail is given a pointer to the image inside; it must live
    // until finish_print returns. With no logo, or one that cannot be read, the pointer is null.
    std::optional<DecodedImage> logo_image;
    if (job.print.logo) logo_image = read_collage_logo(job.print.logo->file_path);

    PrintTail tail = print_tail(job.print, {.geometry = g,
                                            .page = job.print.canvas,
                                            .icc = icc,
                                            .output_path = job.print.output,
                                            .label = job.print.label,
                                            .label_name = "Collage",
                                            .size_text = collage_size_text(job.print.canvas),
                                            .logo = logo_image ? &*logo_image : nullptr});
    // The marker record's own switches decide, whatever the export's includeMarkers says.
    tail.markers = job.print.markers;
    // The sheet is moved away here, so nothing after this may read it; the sizes below come from
    // the geometry instead.
    auto written = finish_print(std::move(sheet), tail);
    if (!written) return written;
    ExportResult result = std::move(written).value();
    // The collage names its format in lower case and its size before any quarter turn.
    result.width_px = g.canvas_width;
    result.height_px = g.canvas_height;
    result.format = std::string(json::enum_text(job.print.export_config.format));
    return result;
}

Result<HeavyWork> prepare_collage_export(AppContext& ctx, const CommandArgs& args) {
    auto read = read_args(args, kCommand, collage_export_args());
    if (!read) return read.failure();
    // The context is held by reference and must outlive the work. The lambda is mutable because
    // calibrate changes the captured job, and the calibration is looked up when the work runs, not
    // when the command arrives.
    return HeavyWork([&ctx, job = std::move(read).value()]() mutable -> CommandAnswer {
        calibrate(job.print, active_calibration(ctx));
        auto outcome = export_collage_file(job);
        if (!outcome) return Failure{outcome.error()};
        return json::to_compact(outcome.value());
    });
}

}  // namespace

Result<ExportResult, ExportError> export_collage_file(const CollageExportJob& job) {
    // An allocation that fails at any step of the export becomes an ordinary OutOfMemory error, so
    // the exception does not reach the caller.
    try {
        return run_collage_export(job);
    } catch (const std::bad_alloc&) {
        return export_error(ExportError::Kind::OutOfMemory, "the collage does not fit in memory");
    }
}

void register_collage_export_command(std::vector<CommandSpec>& table) {
    table.push_back(heavy_command(std::string(kCommand), "Collage export thread panicked",
                                  prepare_collage_export));
}

}  // namespace tvq

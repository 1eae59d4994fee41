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

struct CollageExportArgs {
    CollageExportJob job;
    std::optional<uint32_t> feather;  // read, so that a malformed one fails the call; not used
    std::optional<PrintOrientation> orientation;
};

Result<CollageExportArgs> read_collage_export_args(const CommandArgs& args) {
    const std::string_view c = kCommand;
    CollageExportArgs a;
    CollageExportJob& j = a.job;
    Failure f;
    if (read_into(read_required_arg(args, c, "collageConfig", collage_config_from_value), j.collage,
                  f) &&
        read_into(required_arg<CanvasConfig>(args, c, "canvasConfig"), j.canvas, f) &&
        read_into(read_export_config_arg(args, c), j.export_config, f) &&
        read_into(required_arg<MarkerConfig>(args, c, "markerConfig"), j.markers, f) &&
        read_into(optional_arg<EdgeLabelConfig>(args, c, "edgeLabelConfig"), j.label, f) &&
        read_into(optional_arg<LogoProfile>(args, c, "logoProfile"), j.logo, f) &&
        read_into(required_arg<std::string>(args, c, "outputPath"), j.output_path, f) &&
        read_into(optional_arg<uint32_t>(args, c, "feather"), a.feather, f) &&
        read_into(optional_arg<PrintOrientation>(args, c, "orientation"), a.orientation, f)) {
        return a;
    }
    return f;
}

// The profile of the first item, in list order, whose image carries one.
std::optional<IccProfile> first_item_profile(const CollageConfig& collage) {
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
        return path && std::filesystem::equivalent(*path, output_path, ec);
    };
    if (same(collage.background_image_path)) return true;
    return std::any_of(collage.items.begin(), collage.items.end(),
                       [&](const CollageItem& item) { return same(item.image_path); });
}

Result<ExportResult, ExportError> run_collage_export(const CollageExportJob& job) {
    if (replaces_a_source(job.collage, job.output_path)) {
        return export_error(ExportError::Kind::Write,
                            "the output file is one of the collage's images");
    }
    const CollageSourceOpener sources = collage_file_sources();
    const double dpi = job.canvas.output_dpi;
    auto planned = plan_collage(job.collage, job.canvas, dpi, job.factor_length, job.factor_width,
                                job.crosswise, std::nullopt,
                                max_canvas_side(job.export_config.format), sources);
    if (!planned) return planned.failure();
    const CollagePlan& plan = planned.value();
    const ExportGeometry& g = plan.geometry;

    RgbImage picture = render_collage_picture(job.collage, plan, sources);
    RgbImage sheet = compose_print_canvas(picture, job.canvas.wrap_method, g, kCollageFeather);
    picture = RgbImage{};

    const std::optional<IccProfile> icc = first_item_profile(job.collage);
    std::optional<DecodedImage> logo_image;
    if (job.logo) logo_image = read_collage_logo(job.logo->file_path);

    PrintTail tail = sheet_print_tail({.geometry = g,
                                       .canvas = job.canvas,
                                       .export_config = job.export_config,
                                       .markers = job.markers,
                                       .icc = icc,
                                       .factor_length = job.factor_length,
                                       .factor_width = job.factor_width,
                                       .crosswise = job.crosswise,
                                       .output_path = job.output_path});
    // The marker record's own switches decide, whatever the export's includeMarkers says.
    tail.markers = job.markers;
    if (logo_image) tail.logo = PrintLogo{&*logo_image, *job.logo};
    if (job.label) {
        tail.label = PrintLabel{*job.label, "Collage", collage_size_text(job.canvas),
                                uint_text(g.dpi) + " DPI"};
    }
    auto written = finish_print(std::move(sheet), tail);
    if (!written) return written;
    ExportResult result = std::move(written).value();
    // The collage names its format in lower case and its size before any quarter turn.
    result.width_px = g.canvas_width;
    result.height_px = g.canvas_height;
    result.format = std::string(json::enum_text(job.export_config.format));
    return result;
}

Result<HeavyWork> prepare_collage_export(AppContext& ctx, const CommandArgs& args) {
    auto read = read_collage_export_args(args);
    if (!read) return read.failure();
    return HeavyWork([&ctx, a = std::move(read).value()]() mutable -> CommandAnswer {
        const CalibrationFactors calibration = active_calibration(ctx);
        a.job.factor_length = calibration.factor_length;
        a.job.factor_width = calibration.factor_width;
        a.job.crosswise = export_runs_crosswise(a.orientation, calibration.orientation);
        auto outcome = export_collage_file(a.job);
        if (!outcome) return Failure{outcome.error()};
        return json::to_compact(outcome.value());
    });
}

}  // namespace

Result<ExportResult, ExportError> export_collage_file(const CollageExportJob& job) {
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

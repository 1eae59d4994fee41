/*
 * Exports one picture as a row of panels, each in its own print file, and registers the command
 * for it. The source is decoded once, a crop is settled, and every panel's size, memory and target
 * are checked before the panels are cut. The panels are then scaled, wrapped, finished and written
 * one after another into a shared FileSet. Only its commit puts the files in place, so a panel
 * that fails leaves none of them there. File sizes are filled in last, once the files have their
 * names.
 */
#include "commands/export/triptych_export.h"

#include <filesystem>
#include <new>
#include <utility>

#include "codecs/image_decode.h"
#include "codecs/source_profile.h"
#include "commands/command_args.h"
#include "commands/command_families.h"
#include "commands/export/export_commands.h"
#include "commands/export/export_geometry.h"
#include "commands/export/print_canvas.h"
#include "commands/export/print_file.h"
#include "commands/export/print_tail.h"
#include "commands/image_load/heic.h"
#include "processing/resize.h"
#include "records/calibration_profile.h"
#include "utils/atomic_file.h"
#include "utils/file_set.h"
#include "utils/memory_budget.h"
#include "utils/numbers.h"
#include "utils/paths.h"
#include "utils/utf8.h"

namespace tvq {
namespace {

constexpr std::string_view kCommand = "export_triptych";

// What one panel needs before any pixel of it is touched.
struct PanelPlan {
    CanvasConfig canvas;  // the row's settings with the panel's face width
    ExportGeometry geometry;
    std::filesystem::path path;
};

// Every panel's sizes and file, refused as a whole before the first file is written.
Result<std::vector<PanelPlan>, ExportError> plan_panels(const TriptychJob& job,
                                                        const std::vector<TriptychPanel>& panels,
                                                        uint32_t crop_height) {
    const auto count = uint32_t(panels.size());
    // The memory of all cut panels together: they are cut in one go and exist side by side before
    // the first is composed.
    uint64_t panel_images = 0;
    for (const TriptychPanel& p : panels) {
        panel_images = add_bytes(panel_images, image_bytes(p.width_px, crop_height, 3));
    }

    std::vector<PanelPlan> plans;
    plans.reserve(panels.size());
    for (const TriptychPanel& panel : panels) {
        // Gaps that leave no face, or a crop too narrow for every panel.
        if (panel.width_px == 0) return export_error(ExportError::Kind::InvalidCrop);
        PanelPlan plan;
        plan.canvas = job.print.canvas;
        // Only the face width is the panel's own. Height, frame depth, margins and wrap stay the
        // job's, and both the geometry and the PDF page come from this copy.
        plan.canvas.width_mm = panel.width_mm;
        auto geometry = export_geometry(plan.canvas, panel.width_px, crop_height,
                                        job.print.factor_length, job.print.factor_width,
                                        job.print.crosswise, job.print.export_config.format);
        if (!geometry) return geometry.failure();
        plan.geometry = geometry.value();
        // The panel images not yet composed are held beside this panel's own stages.
        const uint64_t peak =
            add_bytes(panel_images, export_peak_bytes(plan.geometry, 0, job.print.crosswise));
        // The full sum of the panel images counts for every panel, although each image is released
        // as its turn comes, so the figure errs on the high side for later panels.
        if (!fits_available_memory(peak)) {
            // Panels count from 0 in the code and from 1 in the message. The shift by 20 bits
            // rounds down to whole MiB, so 1,572,864 bytes read as 1.
            return export_error(
                ExportError::Kind::OutOfMemory,
                "panel " + uint_text(panel.index + 1) + " needs " + uint_text(peak >> 20) + " MiB");
        }
        plan.path =
            std::filesystem::path(job.print.output) /
            triptych_file_name(job.image_path, panel.index, count, job.print.export_config.format);
        plans.push_back(std::move(plan));
    }
    return plans;
}

// Scales, wraps and decorates one panel and writes its file.
Result<ExportResult, ExportError> export_panel(const TriptychJob& job, const TriptychPanel& panel,
                                               uint32_t count, const PanelPlan& plan,
                                               RgbImage panel_image,
                                               const std::optional<IccProfile>& icc,
                                               const std::string& file_name, FileSet& set) {
    const ExportGeometry& g = plan.geometry;
    RgbImage picture = resize_exact(panel_image, g.target_width, g.target_height);
    // The image was moved in from the caller's list, so this frees the panel's source pixels
    // before the sheet is allocated.
    panel_image = RgbImage{};
    RgbImage canvas =
        compose_print_canvas(picture, job.print.canvas.wrap_method, g, job.print.feather);
    // The sheet now holds the wrapped picture, so the scaled copy need not stay in memory through
    // the finishing and the encoding.
    picture = RgbImage{};

    // No logo is passed, so print_tail leaves it off. The profile belongs to the caller and
    // outlives the tail that views it.
    PrintTail tail = print_tail(job.print, {.geometry = g,
                                            .page = plan.canvas,
                                            .icc = icc,
                                            .output_path = plan.path.string(),
                                            .label = job.print.label,
                                            .label_name = file_name,
                                            .size_text = triptych_size_text(panel, count)});
    // Joining the set makes write_print_file leave the file size at 0 until the caller reads it
    // after the commit.
    tail.file.file_set = &set;
    auto written = finish_print(std::move(canvas), tail);
    if (!written) return written.failure();
    ExportResult result = std::move(written).value();
    result.output_path = path_text(plan.path);
    return result;
}

}  // namespace

std::string triptych_size_text(const TriptychPanel& panel, uint32_t count) {
    return panel_size_text(panel.width_mm, panel.height_mm, panel.index + 1, count);
}

// The part number counts from 1: with the stem "sky", index 1 of 3 as JPEG gives
// "sky_part2of3.jpg". The index keeps the names of one set apart; another export with the same
// stem, count and format to the same folder uses the same names.
std::string triptych_file_name(std::string_view image_path, uint32_t index, uint32_t count,
                               ExportFormat format) {
    return path_file_stem_or(image_path, "output") + "_part" + uint_text(index + 1) + "of" +
           uint_text(count) + "." + std::string(export_file_extension(format));
}

namespace {

Result<std::vector<ExportResult>, ExportError> run_triptych_export(const TriptychJob& job) {
    // With an empty folder the panel paths would be bare file names, and the files would land in
    // the working directory.
    if (job.print.output.empty())
        return export_error(ExportError::Kind::Write, "no output folder given");
    // A HEIC source is read through its JPEG copy, like every other input.
    auto readable = resolve_readable_path(job.image_path);
    if (!readable) return export_error(ExportError::Kind::OpenImage, readable.error());
    // One read of the source serves its colour profile and its pixels.
    SourceFile file = read_source_file(*readable);
    const std::optional<IccProfile> icc = source_icc_profile(file);
    auto decoded = open_source_image(file);
    // Closed only after both the profile and the pixels have been read from it, and before a
    // failed decode returns.
    file.close();
    if (!decoded) return export_error(ExportError::Kind::OpenImage, decoded.error());
    RgbImage source = to_rgb(std::move(decoded).value());

    const CropRect crop =
        job.crop ? *job.crop
                 : triptych_centered_crop(source.width, source.height, job.print.canvas.width_mm,
                                          job.print.canvas.height_mm);
    // The computed crop is checked like the call's own, since the layout and the cut both rely on
    // it.
    if (!crop_fits(crop, source.width, source.height))
        return export_error(ExportError::Kind::InvalidCrop);
    const std::vector<TriptychPanel> panels =
        triptych_panel_layout(job.print.canvas, job.triptych, crop.width);
    auto plans = plan_panels(job, panels, crop.height);
    if (!plans) return plans.failure();
    // All targets are checked before any panel is cut or scaled, so a bad path for the last panel
    // does not cost the work on the others.
    for (const PanelPlan& plan : plans.value()) {
        if (auto target = check_write_target(plan.path); !target) {
            return export_error(ExportError::Kind::Write, target.error());
        }
    }

    // Cut straight from the source so that no copy of the whole crop is made.
    std::vector<RgbImage> images =
        cut_triptych_panels(source, crop.x, crop.y, crop.width, crop.height, panels);
    // The panels hold their own pixels now. The source goes before the first sheet is made, so the
    // two never share memory.
    source = RgbImage{};

    const std::string file_name = path_file_name_or(job.image_path, "unknown");
    const auto count = uint32_t(panels.size());
    std::vector<ExportResult> results;
    results.reserve(panels.size());
    // All panels or none: each is written whole first, and only when every one is do they
    // take the places of the files of their names, so an earlier set stays whole otherwise.
    FileSet written;
    for (size_t i = 0; i < panels.size(); ++i) {
        const PanelPlan& plan = plans.value()[i];
        // A starting value only: both the try and its bad_alloc handler replace it.
        Result<ExportResult, ExportError> result = export_error(ExportError::Kind::OutOfMemory);
        try {
            result = export_panel(job, panels[i], count, plan, std::move(images[i]), icc, file_name,
                                  written);
        } catch (const std::bad_alloc&) {
            // Caught here and not left to export_triptych_panels, so that this failure too gets
            // the note about the set below.
            result =
                export_error(ExportError::Kind::OutOfMemory, "the panels do not fit in memory");
        }
        if (!result) {
            ExportError failed = result.failure();
            failed.set_note = std::string(kSetNotWritten);
            return failed;
        }
        results.push_back(std::move(result).value());
    }
    // Reached only when every panel was written whole. A failure from here on can leave some files
    // in place, so it is reported by set_not_placed and not with kSetNotWritten.
    if (auto placed = written.commit(); !placed) {
        return set_not_placed(written, placed.error());
    }
    // Results and plans run in the same order, one per panel, because any failed panel has already
    // ended the export.
    for (size_t i = 0; i < results.size(); ++i) {
        results[i].file_size_bytes = file_size_or_zero(plans.value()[i].path);
    }
    return results;
}

}  // namespace

// Turns an allocation failure outside the loop's own handler, as in the decode or the cut, into an
// ordinary error for the caller.
Result<std::vector<ExportResult>, ExportError> export_triptych_panels(const TriptychJob& job) {
    try {
        return run_triptych_export(job);
    } catch (const std::bad_alloc&) {
        return export_error(ExportError::Kind::OutOfMemory, "the panels do not fit in memory");
    }
}

// The empty logo key leaves that argument out, so a triptych job never gets a logo from its call.
// The orientation keeps its default key. The definition is built on the first call and shared by
// reference afterwards.
const json::RecordDef<TriptychJob>& triptych_job_args() {
    static const json::RecordDef<TriptychJob> def{
        "TriptychJob",
        json::fields<TriptychJob>(
            json::field("imagePath", &TriptychJob::image_path),
            json::field("triptychConfig", &TriptychJob::triptych),
            json::member_fields(
                &TriptychJob::print,
                print_job_fields({.output = "outputDir", .canvas = "config", .logo = {}})),
            json::field("crop", &TriptychJob::crop)),
    };
    return def;
}

Result<TriptychJob> read_triptych_job(const CommandArgs& args) {
    return read_args(args, kCommand, triptych_job_args());
}

// The arguments are read when the command is called, so a bad call fails before any heavy work is
// queued. The returned work owns the job but refers to the context, which must outlive it.
void register_triptych_commands(std::vector<CommandSpec>& table) {
    table.push_back(heavy_command(
        std::string(kCommand), "Triptych export thread panicked",
        [](AppContext& ctx, const CommandArgs& call) -> Result<HeavyWork> {
            auto read = read_triptych_job(call);
            if (!read) return read.failure();
            return HeavyWork([&ctx, job = std::move(read).value()]() mutable -> CommandAnswer {
                // The calibration is the one active when the work runs, not when the call was
                // read. Without this step the panels would be planned with factors of 1.0 and
                // never crosswise. It changes the captured job, hence the mutable lambda.
                calibrate(job.print, active_calibration(ctx));
                auto outcome = export_triptych_panels(job);
                if (!outcome) return Failure{outcome.error()};
                return json::to_compact(outcome.value());
            });
        }));
}

}  // namespace tvq

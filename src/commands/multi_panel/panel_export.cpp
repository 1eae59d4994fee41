/*
 * Writes one print file per panel, rendering the panels in parallel from a single decoded source.
 * export_panels loads the inputs, has plan_panels fix geometry, memory need and path for every
 * panel, renders them under a memory gate into a FileSet and commits the set at the end. All
 * planning precedes the first rendering, so a panel that cannot work stops the set early. The
 * threads only read the inputs and the plans; what they change together is the PanelRun, the gate
 * and the FileSet.
 */
#include "commands/multi_panel/panel_export.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <new>
#include <utility>

#include "codecs/image_decode.h"
#include "codecs/source_profile.h"
#include "commands/export/export_geometry.h"
#include "commands/export/print_canvas.h"
#include "commands/export/print_file.h"
#include "commands/export/print_tail.h"
#include "commands/image_load/heic.h"
#include "utils/atomic_file.h"
#include "utils/file_set.h"
#include "utils/memory_budget.h"
#include "utils/numbers.h"
#include "utils/paths.h"
#include "utils/utf8.h"

namespace tvq {
namespace {

uint32_t rounded(double v) {
    return round_saturate<uint32_t>(v);
}

// Everything the panels share, read-only while they run.
struct SharedInputs {
    RgbImage source;
    std::optional<IccProfile> icc;
    // Empty when the job names no logo and also when its image could not be read; the panels are
    // printed without one in both cases.
    std::optional<DecodedImage> logo;
    std::string file_name;  // printed by the edge label
};

Result<ExportResult, ExportError> render_panel(const MultiPanelExportJob& job,
                                               const SharedInputs& in, size_t i,
                                               const PanelPlan& plan, FileSet& set) {
    const ExportGeometry& g = plan.geometry;
    // Names and printed texts count panels from 1, while the diagram below takes the position from
    // 0.
    const auto number = uint32_t(i + 1);
    // The panel's picture is resampled from its rectangle of the shared source straight into
    // the sheet: no copy of the crop, no picture beside the sheet.
    const SourceRegion region{double(plan.crop.x), double(plan.crop.y), double(plan.crop.width),
                              double(plan.crop.height)};
    RgbImage sheet =
        compose_print_sheet(in.source, region, plan.canvas.wrap_method, g, job.print.feather);

    PrintTail tail = print_tail(
        job.print,
        {.geometry = g,
         .page = plan.canvas,  // the panel's size
         .icc = in.icc,
         .output_path = plan.path.string(),
         .label = job.print.label,
         .label_name = in.file_name,
         .size_text = panel_size_text(job.config.panels[i].width_mm, job.config.panels[i].height_mm,
                                      number, uint32_t(job.config.panels.size())),
         .logo = in.logo ? &*in.logo : nullptr});
    // Ties the file to the set, so it takes its final name only when export_panels commits.
    tail.file.file_set = &set;
    // Every panel carries the diagram, whatever the label's settings.
    tail.panel_diagram = PanelDiagram{&job.config, uint32_t(i)};
    auto written = finish_print(std::move(sheet), tail);
    if (!written) return written.failure();
    ExportResult result = std::move(written).value();
    // This is the final path, reported before the file stands there; it holds once the set is
    // committed.
    result.output_path = path_text(plan.path);
    return result;
}

// The parallel loop's bookkeeping: the first failure stored stops every thread.
struct PanelRun {
    // Counts panels as they begin, for the progress report. It is atomic because several threads
    // raise it.
    std::atomic<uint32_t> started{0};
    // Looked at between panels only: a panel already being rendered runs to its end.
    std::atomic<bool> stop{false};
    std::mutex failure_mutex;
    std::optional<ExportError> failure;
    // One slot per plan, sized before the loop starts. Each thread writes only its own panel's
    // slot, so the slots need no lock.
    std::vector<std::optional<ExportResult>> results;

    // Later failures are dropped, so the caller gets the one stored first. The lock covers the
    // stored failure only; stop is atomic and is raised after it.
    void fail(ExportError e) {
        {
            std::lock_guard lock(failure_mutex);
            if (!failure) failure = std::move(e);
        }
        stop = true;
    }
};

}  // namespace

// For panel 2 of 3 at 300.4 x 200 mm, photo.png gives photo_300x200mm_teil2von3 and the format's
// extension. The number keeps panels of equal size from sharing a name.
std::string multi_panel_file_name(std::string_view image_path, const PanelDefinition& panel,
                                  uint32_t number, uint32_t total, ExportFormat format) {
    return path_file_stem_or(image_path, "output") + "_" + uint_text(rounded(panel.width_mm)) +
           "x" + uint_text(rounded(panel.height_mm)) + "mm_teil" + uint_text(number) + "von" +
           uint_text(total) + "." + std::string(export_file_extension(format));
}

// The origin is held inside the image first, then the size is cut to what remains: in a 4000 wide
// source, x 3900.4 and width 200 give x 3900 and width 100. The tests for 0 keep width - 1 and
// height - 1 from wrapping.
CropRect panel_crop(const PanelSourceRect& rect, uint32_t width, uint32_t height) {
    CropRect c;
    c.x = std::min(rounded(rect.x), width > 0 ? width - 1 : 0);
    c.y = std::min(rounded(rect.y), height > 0 ? height - 1 : 0);
    c.width = std::min(std::max(rounded(rect.width), 1u), width - c.x);
    c.height = std::min(std::max(rounded(rect.height), 1u), height - c.y);
    return c;
}

Result<std::vector<PanelPlan>, ExportError> plan_panels(const MultiPanelExportJob& job,
                                                        uint32_t width, uint32_t height) {
    // Panels and rectangles are paired by position, so the shorter list sets how many are planned;
    // total still counts all configured panels.
    const size_t count = std::min(job.config.panels.size(), job.rects.size());
    const auto total = uint32_t(job.config.panels.size());
    std::vector<PanelPlan> plans(count);
    for (size_t i = 0; i < count; ++i) {
        const PanelDefinition& panel = job.config.panels[i];
        PanelPlan& plan = plans[i];
        // The panel takes over the job's whole canvas, wrap settings included; only the two sizes
        // are its own.
        plan.canvas = job.print.canvas;
        plan.canvas.width_mm = panel.width_mm;
        plan.canvas.height_mm = panel.height_mm;
        plan.crop = panel_crop(job.rects[i], width, height);
        auto geometry = export_geometry(plan.canvas, plan.crop.width, plan.crop.height,
                                        job.print.factor_length, job.print.factor_width,
                                        job.print.crosswise, job.print.export_config.format);
        if (!geometry) return geometry.failure();
        plan.geometry = geometry.value();
        plan.peak_bytes = export_peak_bytes(plan.geometry, 0, job.print.crosswise);
        // Asks whether this panel fits on its own. How many fit side by side is settled later by
        // the gate, which reserves the same peak_bytes.
        if (!fits_available_memory(plan.peak_bytes)) {
            // The shift turns bytes into whole MiB, rounded down: 1610612736 becomes 1536.
            return export_error(ExportError::Kind::OutOfMemory,
                                "panel " + uint_text(i + 1) + " needs " +
                                    uint_text(plan.peak_bytes >> 20) + " MiB");
        }
        plan.path = std::filesystem::path(job.print.output) /
                    multi_panel_file_name(job.image_path, panel, uint32_t(i + 1), total,
                                          job.print.export_config.format);
        // Tested while planning, so a target that fails the check is reported before any panel has
        // been rendered.
        if (Status target = check_write_target(plan.path); !target)
            return export_error(ExportError::Kind::Write, target.error());
    }
    return plans;
}

Result<std::vector<ExportResult>, ExportError> export_panels(const MultiPanelExportJob& job,
                                                             const PanelProgressFn& progress,
                                                             const std::atomic<bool>* cancel) {
    using Kind = ExportError::Kind;
    // Joined with an empty folder, the file names would become relative paths and land in the
    // working directory.
    if (job.print.output.empty()) return export_error(Kind::Write, "no output folder given");

    SharedInputs in;
    {
        // A HEIC source is read through its JPEG copy, like every other input.
        auto readable = resolve_readable_path(job.image_path);
        if (!readable) return export_error(Kind::OpenImage, readable.error());
        // One read of the source serves its colour profile and its pixels.
        SourceFile file = read_source_file(*readable);
        in.icc = source_icc_profile(file);
        auto decoded = open_source_image(file);
        // Closed once both the profile and the pixels have been taken, and before the result is
        // tested, so the failure path closes it too.
        file.close();
        if (!decoded) return export_error(Kind::OpenImage, decoded.error());
        in.source = to_rgb(std::move(decoded).value());
    }
    if (job.print.logo) {
        // A logo that cannot be read is left out without a message.
        if (auto logo = open_full_image(job.print.logo->file_path))
            in.logo = std::move(logo).value();
    }
    // Taken from the path the user gave, not from the readable copy, so a HEIC source keeps its
    // own name on the label.
    in.file_name = path_file_name_or(job.image_path, "unknown");

    // Planned with the size of the decoded picture, so the limited crops fit the very pixels
    // render_panel reads.
    auto planned = plan_panels(job, in.source.width, in.source.height);
    if (!planned) return planned.failure();
    const std::vector<PanelPlan>& plans = planned.value();
    const size_t count = plans.size();
    // All panels or none: each is written whole first, and only when every one is do they
    // take the places of the files of their names, so an earlier set stays whole when a panel
    // fails. A cancel is the user's own stop: the panels finished by then go in place.
    FileSet written;

    const auto total = uint32_t(job.config.panels.size());
    // Stands in when the caller passes no flag, so the code below can test one reference in both
    // cases.
    const std::atomic<bool> never{false};
    const std::atomic<bool>& cancelled = cancel ? *cancel : never;
    MemoryGate gate(available_memory_bytes());
    PanelRun run;
    run.results.resize(count);

    auto one_panel = [&](size_t i) {
        const PanelPlan& plan = plans[i];
        // The flag is tested first, then the panel asks the gate for its memory. The gate gets the
        // flag as well, and a refused request is recorded as a cancel.
        if (cancelled.load() || !gate.acquire(plan.peak_bytes, cancelled)) {
            run.fail(export_error(Kind::Cancelled));
            return;
        }
        const MemoryReservation reservation(gate, plan.peak_bytes);
        if (progress) progress(++run.started, total);
        // Only a starting value: either render_panel's result or the handler below replaces it.
        // Running out of memory becomes this panel's failure; TBB passes any other exception on to
        // the caller of the loop.
        Result<ExportResult, ExportError> outcome = export_error(Kind::OutOfMemory);
        try {
            // The panel's own parallel steps take no other panel up while they wait, so a
            // panel never waits for memory on the stack of one that holds it.
            tbb::this_task_arena::isolate(
                [&] { outcome = render_panel(job, in, i, plan, written); });
        } catch (const std::bad_alloc&) {
            outcome = export_error(Kind::OutOfMemory,
                                   "panel " + uint_text(i + 1) + " does not fit in memory");
        }
        if (!outcome) {
            run.fail(outcome.failure());
        } else if (!run.stop.load()) {
            // A panel that ends after another has failed leaves its slot empty. Its file is in the
            // set all the same, and after a cancel it is put in place with the others.
            run.results[i] = std::move(outcome).value();
        }
    };

    // A max_threads of 0 leaves the number of threads to TBB.
    tbb::task_arena arena(job.max_threads > 0 ? int(job.max_threads) : tbb::task_arena::automatic);
    arena.execute([&] {
        // Grain size 1 with the simple partitioner splits the range down to single panels, so
        // threads take them one at a time and stop is tested before each.
        tbb::parallel_for(
            tbb::blocked_range<size_t>(0, count, 1),
            [&](const tbb::blocked_range<size_t>& range) {
                for (size_t i = range.begin(); i != range.end() && !run.stop.load(); ++i)
                    one_panel(i);
            },
            tbb::simple_partitioner());
    });

    // The loop has ended, so the failure can be read without the lock. Returning before commit is
    // what leaves the files of an earlier set in place.
    if (run.failure && run.failure->kind != Kind::Cancelled) {
        ExportError failed = *run.failure;
        failed.set_note = std::string(kSetNotWritten);
        return failed;
    }
    // Reached by a complete set and by a cancelled one; after a cancel the set holds just the
    // panels finished by then.
    if (auto placed = written.commit(); !placed) return set_not_placed(written, placed.error());
    if (run.failure) {
        ExportError stopped = *run.failure;
        // Asked only after the commit, so the note names files that really are in place.
        const std::vector<std::string> kept = written.placed();
        if (!kept.empty())
            stopped.set_note = "; kept the panels already written: " + file_names_text(kept);
        return stopped;
    }
    std::vector<ExportResult> results;
    results.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        // Every slot is filled here: an empty one would need a recorded failure, and those have
        // returned above.
        results.push_back(std::move(*run.results[i]));
        // The size is read at the final path, where the file stands only since the commit.
        results.back().file_size_bytes = file_size_or_zero(plans[i].path);
    }
    return results;
}

}  // namespace tvq

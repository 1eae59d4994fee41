/*
 * Answers the batch_process command: it reads the arguments, settles a plan for each job, runs the
 * plans on the batch pool and sums up the results. Planning is done for the whole batch first,
 * because output names depend on all the jobs together. Each job then passes through two stages:
 * start reserves memory and decodes the source, finish exports it and frees both. The stages share
 * the cancel flag, a memory gate, the counters and one slot per job for what start leaves to
 * finish.
 */
#include "commands/batch/batch_process.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>
#include <utility>

#include "codecs/image_decode.h"
#include "commands/batch/batch_jobs.h"
#include "commands/batch/batch_pool.h"
#include "commands/command_args.h"
#include "commands/command_families.h"
#include "commands/export/export_commands.h"
#include "commands/export/export_geometry.h"
#include "commands/export/export_pipeline.h"
#include "commands/image_load/heic.h"
#include "records/calibration_profile.h"
#include "records/edge_label_config.h"
#include "records/logo_profile.h"
#include "records/marker_config.h"
#include "utils/image.h"
#include "utils/memory_budget.h"
#include "utils/paths.h"

namespace tvq {
namespace {

constexpr std::string_view kBatchProcess = "batch_process";

// The jobs and the print job they share: each job's own canvas, orientation and output come
// with the plan.
struct BatchArgs {
    std::vector<BatchJob> jobs;
    PrintJob print;
};

// The shared print settings are read from the same JSON object as "jobs", with the canvas under
// "config". plan_jobs later overwrites canvas and orientation for each job.
const json::RecordDef<BatchArgs>& batch_args() {
    static const json::RecordDef<BatchArgs> def{
        "BatchArgs",
        json::fields<BatchArgs>(
            json::field("jobs", &BatchArgs::jobs),
            json::member_fields(&BatchArgs::print,
                                print_job_fields({.canvas = "config", .orientation = {}}))),
    };
    return def;
}

// A job settled before the pool starts.
struct PlannedJob {
    ExportJob export_job;
    bool has_output_folder = true;
    // 0 when the size could not be worked out; the job then asks the gate for nothing.
    uint64_t peak_bytes = 0;
};

// A null `error` means the job succeeded. It is called from the pool's threads, possibly several
// at once.
void emit_batch_progress(AppContext& ctx, uint64_t current, uint64_t total,
                         const std::string& file_name, const ExportError* error) {
    json::Writer w;
    w.begin_object();
    w.member("current", current);
    w.member("total", total);
    w.member("currentFile", file_name);
    w.member("status", error ? "failed" : "complete");
    // Written in both cases, as null on success, so the event has the same keys either way.
    w.key("errorMessage");
    if (error) {
        w.string_value(error->message());
    } else {
        w.null_value();
    }
    w.end_object();
    (void)ctx.emit("batch-progress", w.text());
}

// Builds one plan per job, with the same index as in the arguments. `inputs` and `paths` get one
// entry per job, even an empty one, because the outputs are matched back by index.
std::vector<PlannedJob> plan_jobs(const BatchArgs& a, const CalibrationFactors& calibration) {
    std::vector<PlannedJob> plans(a.jobs.size());
    std::vector<std::string> inputs, paths;
    for (size_t i = 0; i < a.jobs.size(); ++i) {
        const BatchJob& job = a.jobs[i];
        ExportJob& e = plans[i].export_job;
        e.image_path = job.input_path;
        e.file_name = path_file_name_or(job.input_path, "unknown");
        e.print = a.print;
        // The order matters: the canvas is settled before calibrate runs, and both come before the
        // peak estimate and the output name, which read their values from `e.print`.
        e.print.canvas = resolve_batch_job_config(job, a.print.canvas);
        e.print.orientation = job.orientation;
        calibrate(e.print, calibration);
        plans[i].has_output_folder = !job.output_dir.empty();
        plans[i].peak_bytes = batch_job_peak_bytes(e.image_path, e.print.canvas,
                                                   e.print.factor_length, e.print.factor_width,
                                                   e.print.crosswise, a.print.export_config.format);
        inputs.push_back(job.input_path);
        paths.push_back(plans[i].has_output_folder
                            ? batch_output_path(job.input_path, job.output_dir, e.print.canvas,
                                                a.print.export_config)
                            : std::string());
    }
    // Only possible once all jobs are known, since a path must avoid the sources of later jobs as
    // well as the outputs of earlier ones.
    std::vector<std::string> outputs = assign_batch_outputs(inputs, paths);
    for (size_t i = 0; i < plans.size(); ++i) plans[i].export_job.print.output = outputs[i];
    return plans;
}

// The worker's body: every job on the pool, then the summary.
CommandAnswer run_batch(AppContext& ctx, const BatchArgs& a) {
    // Calibration is read once, so a change made while the batch runs does not reach its later
    // jobs.
    const CalibrationFactors calibration = active_calibration(ctx);
    const std::vector<PlannedJob> plans = plan_jobs(a, calibration);
    const std::atomic<bool>& cancel = ctx.export_control().cancel;
    const uint64_t total = plans.size();
    std::atomic<uint64_t> processed{0}, succeeded{0};
    std::mutex errors_mutex;
    std::vector<BatchFileError> errors;
    std::atomic<bool> panicked{false};
    // The budget is measured once, here, and shared by all the jobs of the batch.
    MemoryGate gate(available_memory_bytes());
    const unsigned threads = batch_thread_count(available_processors());
    const SampleBufferReuse reuse;

    // Each job's end is counted and sent once, however it ends; a cancelled one is not.
    auto settle = [&](const PlannedJob& plan, const ExportError* error) {
        if (error && error->kind == ExportError::Kind::Cancelled) return;
        const uint64_t current = ++processed;
        if (error) {
            std::lock_guard lock(errors_mutex);
            errors.push_back({plan.export_job.file_name, error->message()});
        } else {
            ++succeeded;
        }
        emit_batch_progress(ctx, current, total, plan.export_job.file_name, error);
    };
    // A started job's decoded source and memory reservation, until it is finished.
    std::vector<std::optional<DecodedExport>> decoded(plans.size());
    std::vector<std::optional<MemoryReservation>> reserved(plans.size());
    // The pixels go before the reservation; the other way round, a waiting job could be let in
    // while this memory is still in use.
    auto release = [&](size_t i) {
        decoded[i].reset();
        reserved[i].reset();
    };

    auto start = [&](size_t i, bool wait) {
        const PlannedJob& plan = plans[i];
        // After a cancel the jobs still queued pass through here and end at once, uncounted, which
        // empties the queue quickly.
        if (cancel.load()) return BatchStart::Ended;
        if (!plan.has_output_folder) {
            const ExportError none =
                export_error(ExportError::Kind::Write, "no output folder was chosen");
            settle(plan, &none);
            return BatchStart::Ended;
        }
        // acquire waits and gives up only on a cancel, hence Ended without a count. try_acquire
        // returns at once, and Declined sends the job back to the queue for a later start.
        if (wait ? !gate.acquire(plan.peak_bytes, cancel) : !gate.try_acquire(plan.peak_bytes)) {
            return wait ? BatchStart::Ended : BatchStart::Declined;
        }
        // From here on, each way out of the job has to go through release(), or the jobs waiting
        // at the gate would miss these bytes.
        reserved[i].emplace(gate, plan.peak_bytes);
        auto outcome = decode_export_source(plan.export_job, &cancel);
        if (!outcome) {
            release(i);
            settle(plan, &outcome.failure());
            return BatchStart::Ended;
        }
        decoded[i] = std::move(outcome.value());
        return BatchStart::Started;
    };
    auto finish = [&](size_t i) {
        // Relies on start having returned Started for this job, as only then is the slot filled.
        // The progress callback does nothing: a batch reports whole jobs, not the steps within
        // one.
        auto outcome = finish_export(plans[i].export_job, std::move(*decoded[i]), &cancel,
                                     [](uint32_t, std::string_view) {});
        release(i);
        settle(plans[i], outcome.ok() ? nullptr : &outcome.failure());
    };
    // A stage that throws ends its job, gives back its memory for the jobs waiting for it, and
    // the batch answers that a thread died.
    BatchStages stages{.start =
                           [&](size_t i, bool wait) {
                               try {
                                   return start(i, wait);
                               } catch (...) {
                                   // The job is neither counted nor listed in `errors`. The
                                   // remaining jobs still run, and the flag turns the whole answer
                                   // into a failure afterwards.
                                   panicked = true;
                                   release(i);
                                   return BatchStart::Ended;
                               }
                           },
                       .finish =
                           [&](size_t i) {
                               try {
                                   finish(i);
                               } catch (...) {
                                   panicked = true;
                                   release(i);
                               }
                           }};

    // Returns once no stage is running any more, so `errors` and the counters can be read below
    // without a lock.
    Status pooled = run_batch_pool(threads, plans.size(), stages);
    if (!pooled) return pooled.failure();
    if (panicked) return Failure{"Batch thread panicked"};

    BatchResult result;
    result.total = total;
    result.succeeded = succeeded;
    // Taken before the next line moves the list away.
    result.failed = errors.size();
    result.errors = std::move(errors);
    result.cancelled = cancel.load();
    return json::to_compact(result);
}

Result<HeavyWork> prepare_batch(AppContext& ctx, const CommandArgs& args) {
    auto read = read_args(args, kBatchProcess, batch_args());
    if (!read) return read.failure();
    // Cleared when the command is accepted, not when its work begins, so a cancel that arrives
    // between the two still stops the batch.
    ctx.export_control().cancel.exchange(false);
    // The arguments move into the closure, but the context is held by reference and has to outlive
    // the work.
    return HeavyWork([&ctx, a = std::move(read).value()] { return run_batch(ctx, a); });
}

}  // namespace

const json::RecordDef<BatchFileError>& record_def(json::Type<BatchFileError>) {
    static const json::RecordDef<BatchFileError> def{
        "BatchFileError",
        {
            json::field("fileName", &BatchFileError::file_name),
            json::field("error", &BatchFileError::error),
        }};
    return def;
}

const json::RecordDef<BatchResult>& record_def(json::Type<BatchResult>) {
    static const json::RecordDef<BatchResult> def{
        "BatchResult",
        {
            json::field("total", &BatchResult::total),
            json::field("succeeded", &BatchResult::succeeded),
            json::field("failed", &BatchResult::failed),
            json::field("errors", &BatchResult::errors),
            json::field("cancelled", &BatchResult::cancelled),
        }};
    return def;
}

// Follows the export's own steps on the header's numbers alone: source size, crop to the canvas,
// print geometry, then the peak. Any step that fails gives 0, leaving the export itself to report
// the error.
uint64_t batch_job_peak_bytes(const std::string& input_path, const CanvasConfig& config,
                              double factor_length, double factor_width, bool crosswise,
                              ExportFormat output_format) {
    // A HEIC source is sized by the JPEG copy the page's loading left; one not yet converted
    // is converted by its job and reserves nothing here.
    const std::string path =
        is_heic_path(input_path) ? kept_heic_copy(input_path).value_or(std::string()) : input_path;
    const auto format = format_from_extension(path_extension(path).value_or(""));
    auto size = read_image_size(path, format);
    if (!size || size->width == 0 || size->height == 0) return 0;
    const CropRect crop =
        centered_crop(size->width, size->height, config.width_mm, config.height_mm);
    auto geometry = export_geometry(config, crop.width, crop.height, factor_length, factor_width,
                                    crosswise, output_format);
    if (!geometry) return 0;
    const ExportGeometry& g = geometry.value();
    // The decoded source is counted at its full size, not the crop's. At 4000 x 3000 pixels, 9
    // bytes each (6 for three 16-bit samples, 3 for the RGB result) make 108 MB, against 36 MB for
    // a JPEG.
    if (format != ImageFormat::Jpeg) {
        // Other codecs may give 16-bit samples that are converted to 8-bit RGB.
        return export_peak_bytes(g, image_bytes(size->width, size->height, 9), crosswise);
    }
    // A JPEG decodes straight into RGB, in full.
    return export_peak_bytes(g, image_bytes(size->width, size->height, 3), crosswise);
}

void register_batch_commands(std::vector<CommandSpec>& table) {
    // The same failure text as run_batch gives, so the page sees one message wherever the
    // exception was caught.
    table.push_back(
        heavy_command(std::string(kBatchProcess), "Batch thread panicked", prepare_batch));
}

}  // namespace tvq

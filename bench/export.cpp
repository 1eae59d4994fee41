// The export goals in one run, each printed as a ratio beside its goal:
//   0. fidelity: the canvas export of sharp JPEGs against the export of the same pixels given
//      as TIFF (max, 99.9th percentile and mean of the sample differences per sheet), and why
//      the export decodes in full: what scaled DCT decodes at growing margins would give;
//   1. the canvas export to JPEG, PDF and LZW TIFF against the single-thread codec floor, and the
//      JPEG export against libvips doing the same job;
//   2. peak memory against the canvas bytes, for the benchmark job and for a 96-MP source at
//      150 dpi;
//   3. how time and memory grow with the output size, 150 / 200 / 300 dpi from a 12000 x 8000
//      source;
//   4. the batch of 16 x 12-MP JPEGs: speed-up per worker thread over one job at a time;
//   5. the print-preview update from the page's source preview against its codec floor.
//
//   bench_export [--runs N] [photo.jpg]
//   (default: bench/make_photo_jpeg.sh makes a 6000 x 4000 photo; without ImageMagick a
//   generated photo-like image)
//
// The benchmark job: 600 x 400 mm, frame depth 40 mm, overlap 5 mm, back margin 50 mm, mirror
// wrap, markers and edge label, 300 dpi asked (the source gives 248), JPEG quality 95.
// Floors, each on one thread and nothing else:
//   JPEG  TurboJPEG decode of the source + TurboJPEG encode of the canvas
//   PDF   TurboJPEG decode of the source + libjpeg encode of the canvas (quality 95)
//   TIFF  TurboJPEG decode of the source + LZW with predictor of the canvas
// libvips: vips resize (lanczos3), embed --extend mirror, embed --extend white, jpegsave,
// one command each through .v files in /dev/shm (skipped when vips is not installed).
// Runs of the side-by-side figures alternate, and medians are printed; other programs on the
// machine slow every figure alike, and the load is printed at the start and the end.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <tbb/task_arena.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "codecs/image_decode.h"
#include "codecs/jpeg_load.h"
#include "codecs/jpeg_save.h"
#include "codecs/tiff_lzw.h"
#include "codecs/tiff_save.h"
#include "commands/batch/batch_pool.h"
#include "commands/canvas_prepare.h"
#include "commands/dispatcher.h"
#include "commands/export/export_geometry.h"
#include "commands/export/export_pipeline.h"
#include "commands/image_load/previews.h"
#include "fidelity.h"
#include "processing/resize.h"
#include "utils/atomic_file.h"
#include "utils/base64.h"

// Times real exports, batches and preview renders against codec work done in the same process, and
// prints ratios beside their goals. The program plays two roles: started with --export-once it
// does a single export and reports its own peak memory, otherwise it runs the sections in order
// and starts itself that way whenever it needs a memory figure. The sections share one source
// photo, held both as JPEG bytes and as pixels, one pair of TurboJPEG handles and one work folder.
// A step that cannot run ends the program with exit code 1, while a missed goal is just printed
// and leaves the exit code at 0.
extern char** environ;

namespace {

using tvq::bench::fixed;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// Also the count that main checks after writing the copies: a list of any other length means that
// a write failed.
constexpr int kBatchCopies = 16;

// The steady clock never jumps when the system time is adjusted, so a difference between two
// readings is a true duration. Callers take t0 just before the work they time.
double seconds_since(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// The processor time the process has used so far (all threads, user and system), in seconds.
double cpu_seconds() {
    // The figure is a running total for this process, so it means something only as a difference
    // of two readings. RUSAGE_SELF leaves out child processes: work done in a program started
    // through run() does not show up here.
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // Whole seconds and microseconds are added up separately, so no carry is needed: user 1 s
    // 700000 us and system 2 s 600000 us give 3 + 1.3 = 4.3 s.
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The part of it spent in the kernel (page faults, zeroing, mapping and unmapping).
double system_seconds() {
    // A running total like cpu_seconds and a share of it, so the two must be read around the same
    // work for "of it sys" in the batch table to be comparable with the CPU column.
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_stime.tv_sec) + double(u.ru_stime.tv_usec) / 1e6;
}

// Takes the vector by value, so sorting leaves the caller's samples in the order they were
// measured. With an even count it returns the upper of the two middle values: {1, 2, 3, 4} gives
// index 2, which is 3. An empty vector gives 0.
double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// How a program run by run() ended. `started` stays false when the program could not be launched
// or waited for, and `status` is the raw wait status, to be read through the WIFEXITED and
// WEXITSTATUS macros and not as an exit code.
struct Child {
    bool started = false;
    int status = -1;
};

// Runs a program (argument vector, no shell) with its output discarded.
Child run(const std::vector<std::string>& argv) {
    Child c;
    std::vector<char*> args;
    // posix_spawnp wants pointers to non-const char, hence the cast. The pointers borrow the
    // strings in `argv`, which stay alive because this function waits for the child before it
    // returns. The list must end in a null pointer and must hold at least the program's name,
    // since args[0] is what gets launched.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // These actions take effect in the child alone, so descriptors 1 and 2 of this program keep
    // pointing at the report being printed.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // A name without a slash, such as "vips" or "bash", is looked up in PATH, while
    // "/proc/self/exe" is used as a path and starts this same binary again. The child inherits the
    // environment through `environ`.
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return c;
    if (waitpid(pid, &c.status, 0) != pid) return c;
    // Exit code 127 is the usual sign that a command could not be found or executed, and an exec
    // failure can surface that way after a successful spawn. It is counted as not started, so a
    // missing tool looks the same whichever way it is reported.
    c.started = !(WIFEXITED(c.status) && WEXITSTATUS(c.status) == 127);
    return c;
}

// Success needs a normal exit with code 0. A child killed by a signal fails the WIFEXITED test
// even though it did start.
bool ok(const Child& c) {
    return c.started && WIFEXITED(c.status) && WEXITSTATUS(c.status) == 0;
}

// The benchmark job: the shared benchmark print at 600 x 400 mm, 5 mm overlap, 50 mm back margin.
tvq::CanvasConfig bench_canvas(uint32_t dpi) {
    // Starts from the shared settings, so the frame depth of 40 mm and the mirror wrap come from
    // bench_print, and overrides just what differs here. batch_args spells out the same measures
    // again as JSON: a change to one has to be made in the other, or the batch and the single jobs
    // stop doing equal work.
    tvq::CanvasConfig c = tvq::bench::bench_print().canvas;
    c.width_mm = 600;
    c.height_mm = 400;
    c.overlap_mm = 5;
    c.back_margin_mm = 50;
    c.output_dpi = dpi;
    return c;
}

// Builds the one job that the timings, the memory child and the single-job side of the batch
// comparison all use, so their figures describe the same print and differ just in source,
// resolution and format.
tvq::ExportJob bench_job(const std::string& source, const std::string& output, uint32_t dpi,
                         tvq::ExportFormat format) {
    tvq::ExportJob job;
    job.image_path = source;
    job.print.output = output;
    job.print.canvas = bench_canvas(dpi);
    job.print.export_config = tvq::bench::bench_print().export_config;
    job.print.export_config.format = format;
    // Set whatever the format is. The TIFF timing is compared with a floor that does LZW
    // compression, so without this the two sides would not be doing the same work.
    job.print.export_config.tiff_compression = true;
    job.print.markers = tvq::bench::bench_print().markers;
    job.print.label = tvq::default_edge_label_config();
    job.print.label.enabled = true;
    job.file_name = fs::path(source).filename().string();
    return job;
}

// Runs one export and reduces the result to success or failure, with the reason on stderr. The
// callback does nothing, so no printing of progress is included in the timings.
bool export_once(const tvq::ExportJob& job) {
    auto r = tvq::export_canvas_file(job, nullptr, [](uint32_t, std::string_view) {});
    if (!r) {
        std::fprintf(stderr, "export failed: %s\n", r.error().c_str());
        return false;
    }
    return true;
}

// Any name other than "pdf" and "tiff" means JPEG, including "jpeg" itself and a misspelt name.
tvq::ExportFormat format_named(const std::string& name) {
    if (name == "pdf") return tvq::ExportFormat::Pdf;
    if (name == "tiff") return tvq::ExportFormat::Tiff;
    return tvq::ExportFormat::Jpeg;
}

// The peak resident memory of one export in a fresh process, in bytes; 0 when it failed.
uint64_t peak_memory_of_export(const fs::path& work, const std::string& source, uint32_t dpi) {
    const fs::path report = work / "rss.txt";
    // A report left by an earlier call in the same folder would otherwise be read as this call's
    // result if the child failed before writing its own.
    fs::remove(report);
    // The order must match what main reads in its --export-once branch: source, output, report,
    // dpi. No format is passed, so the child exports a JPEG. A fresh process is needed because the
    // kernel's high-water mark never falls as memory is freed, and this process has already held
    // whole decoded pictures.
    const Child child = run({"/proc/self/exe", "--export-once", source, (work / "rss.jpg").string(),
                             report.string(), std::to_string(dpi)});
    fs::remove(work / "rss.jpg");
    auto text = tvq::read_file(report);
    if (!ok(child) || !text) return 0;
    uint64_t kb = 0;
    // The report looks like "   512000 kB": the blanks are skipped, the first run of digits is
    // parsed and the unit is left alone. find_first_not_of gives npos when the text ends in a
    // digit, and the min turns that into the text's end. 512000 kB becomes 512000 * 1024 =
    // 524288000 bytes, later printed as 524.3 MB because the report divides by 1e6.
    const size_t digit = text->find_first_of("0123456789");
    if (digit == std::string::npos) return 0;
    const size_t end = std::min(text->find_first_not_of("0123456789", digit), text->size());
    std::from_chars(text->data() + digit, text->data() + end, kb);
    return kb * 1024;
}

// A single-thread decode into a fresh buffer, as any pipeline must pay for.
bool tj_decode(tjhandle tj, const std::string& jpeg) {
    // The header has to be read first, since it supplies the dimensions that size the buffer. The
    // subsampling and colour space are outputs the call requires but nothing here uses.
    int w = 0, h = 0, sub = 0, cs = 0;
    const auto* data = reinterpret_cast<const unsigned char*>(jpeg.data());
    if (tjDecompressHeader3(tj, data, jpeg.size(), &w, &h, &sub, &cs) != 0) return false;
    // The cast comes first so that the product is computed in size_t: 30000 x 30000 x 3 is 2.7
    // billion, which an int cannot hold. The buffer is allocated on each call on purpose, as its
    // cost belongs to the floor.
    tvq::SampleBuffer rgb(size_t(w) * h * 3);
    return tjDecompress2(tj, data, jpeg.size(), rgb.data(), w, w * 3, h, TJPF_RGB, 0) == 0;
}

bool tj_encode(tjhandle tj, const tvq::RgbImage& img, int quality) {
    // A null pointer with size 0 makes TurboJPEG allocate the output itself, so the buffer has to
    // go back through tjFree. That happens on failure too, where the pointer may still be null,
    // which tjFree accepts. The encoded bytes are thrown away: the floor needs just the time.
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const bool done =
        tjCompress2(tj, img.samples.data(), int(img.width), int(img.stride()), int(img.height),
                    TJPF_RGB, &out, &size, TJSAMP_420, quality, 0) == 0;
    tjFree(out);
    return done;
}

// Decodes at full size into three-channel samples, so that width, height and sample count can
// serve as the picture's true measures. An empty result means the bytes did not decode, which main
// uses as its test that the given source is a JPEG. It is called outside the timed runs.
std::optional<tvq::RgbImage> rgb_of_jpeg(const std::string& jpeg) {
    auto decoded = tvq::jpeg_load({reinterpret_cast<const uint8_t*>(jpeg.data()), jpeg.size()}, 1);
    if (!decoded) return std::nullopt;
    return tvq::to_rgb(std::move(decoded).value());
}

std::string jpeg_of(tjhandle tj, const tvq::RgbImage& img, int quality) {
    unsigned char* out = nullptr;
    unsigned long size = 0;
    tjCompress2(tj, img.samples.data(), int(img.width), int(img.stride()), int(img.height),
                TJPF_RGB, &out, &size, TJSAMP_420, quality, 0);
    // The bytes are copied into a string before tjFree, so the result belongs to the caller and
    // outlives TurboJPEG's buffer. Unlike tj_encode this makes input files for the benchmarks and
    // is not part of a timing.
    std::string bytes(reinterpret_cast<char*>(out), size);
    tjFree(out);
    return bytes;
}

// The core's view of the world for the batch command: a private data home, events dropped.
class BenchContext : public tvq::AppContext {
  public:
    // Data and configuration share this one folder. main places it inside the work folder, so
    // whatever the command stores there goes away with the final cleanup and the user's own
    // settings are not touched.
    explicit BenchContext(fs::path home) : home_(std::move(home)) {}
    tvq::Result<fs::path> data_home() const override { return home_; }
    tvq::Result<fs::path> config_home() const override { return home_; }
    tvq::Status emit(std::string_view, std::string_view) override { return tvq::ok_status(); }

  private:
    fs::path home_;
};

// The arguments of batch_process as the page would send them: one job per input, all with the same
// output folder, and one set of print settings for the whole batch. The settings repeat those of
// bench_job so that the speed-up compares equal prints.
nlohmann::json batch_args(const std::vector<fs::path>& inputs, const fs::path& out) {
    nlohmann::json jobs = nlohmann::json::array();
    for (const auto& in : inputs) {
        jobs.push_back({{"inputPath", in.string()}, {"outputDir", out.string()}});
    }
    // nlohmann reads a brace list as an object only when each element is itself a pair that begins
    // with a string. That is why {{"type", "mirror"}} needs its double braces: with single ones it
    // would be an array of two strings. For the same reason the three numbers of lineColor and the
    // three field names become arrays.
    return {
        {"jobs", jobs},
        {"config",
         {{"widthMm", 600},
          {"heightMm", 400},
          {"frameDepthMm", 40},
          {"overlapMm", 5},
          {"backMarginMm", 50},
          {"wrapMethod", {{"type", "mirror"}}},
          {"outputDpi", 300}}},
        {"exportConfig", {{"format", "jpeg"}, {"jpegQuality", 95}, {"includeMarkers", true}}},
        {"markerConfig",
         {{"showCutLines", true},
          {"showFoldLines", true},
          {"showStapleMarks", true},
          {"stapleSpacingMm", 50},
          {"lineColor", {91, 156, 245}},
          {"lineWidth", 0.2},
          {"showHangingPoints", true},
          {"showPrintDirection", true}}},
        {"edgeLabelConfig",
         {{"enabled", true},
          {"fields", {"fileName", "format", "date"}},
          {"position", "bottom"},
          {"alignment", "left"},
          {"fontColor", {{"type", "autoContrast"}}},
          {"customText", ""},
          {"photographerName", ""}}},
    };
}

// Turns a command that answers through a callback into a blocking call, so it can be timed from
// start to end. The reply is flattened to text beginning with "ok:" or "error:", and the batch
// timing tests that prefix. The wait has no time limit: it relies on the command answering.
std::string call_and_wait(tvq::AppContext& ctx, std::string_view name, nlohmann::json args) {
    std::mutex m;
    std::condition_variable cv;
    std::optional<std::string> answer;
    tvq::invoke_command(ctx, name, std::move(args), [&](tvq::CommandAnswer a) {
        // The answer may arrive on another thread, so it is stored under the lock. Notifying while
        // the lock is still held also matters: the mutex and the condition variable live on the
        // waiting function's stack, and the waiter cannot return and destroy them before the
        // notification has been made.
        std::lock_guard lock(m);
        answer = a.ok() ? "ok:" + a.value() : "error:" + a.error();
        cv.notify_all();
    });
    std::unique_lock lock(m);
    // The predicate covers an answer that came before the wait began, when the notification had
    // nobody to wake, and it also absorbs spurious wake-ups.
    cv.wait(lock, [&] { return answer.has_value(); });
    return *answer;
}

// Gigabytes a second one thread copies between two 64-MB buffers while `threads` threads copy
// at once (median over the threads): how far memory-bound steps slow down when all run.
double copy_gb_per_second_per_thread(unsigned threads) {
    constexpr size_t kBytes = size_t(64) << 20;
    constexpr int kPasses = 8;
    // Sized before the threads start, so each worker writes its own slot without a lock and the
    // vector is never reallocated under them. The values are read after all the joins.
    std::vector<double> rates(threads);
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
        workers.emplace_back([&rates, t] {
            // Filling both buffers before the clock starts makes the kernel supply their pages
            // now, so page faults stay out of the measured rate. Each thread has its own pair,
            // which keeps the threads from sharing data.
            std::vector<uint8_t> from(kBytes, 1), to(kBytes, 2);
            const auto t0 = Clock::now();
            for (int pass = 0; pass < kPasses; ++pass) {
                std::memcpy(to.data(), from.data(), kBytes);
                from[size_t(pass)] = to[size_t(pass) + 1];  // keeps the copies
            }
            // Counts each byte once, as copied, not once for the read and once for the write. 8
            // passes over 67108864 bytes make 0.537 GB, so a thread that needs 0.05 s reports
            // about 10.7 GB/s.
            rates[t] = double(kBytes) * kPasses / 1e9 / seconds_since(t0);
        });
    }
    for (auto& w : workers) w.join();
    return median(rates);
}

// "met" or "NOT met" for a ratio that must stay at or below its goal.
const char* verdict(double ratio, double goal) {
    // A ratio that is not a number compares false and so comes out as "NOT met".
    return ratio <= goal ? "met" : "NOT met";
}

// `goal_text` is for the reader and `goal` is what gets compared, so the two must be changed
// together. This suits figures where smaller is better; the batch speed-ups must reach at least
// their goal and therefore print their own verdict. The ratio is rounded for display but compared
// unrounded: 1.004 shows as 1.00 and is not met.
void goal_line(const std::string& what, double ratio, const std::string& goal_text, double goal) {
    std::printf("  %-60s %7s   goal %-24s %s\n", what.c_str(), fixed(ratio, 2).c_str(),
                goal_text.c_str(), verdict(ratio, goal));
}

std::string deviation_text(const tvq::bench::Deviation& d) {
    return "max " + std::to_string(d.max) + ", 99.9% " + std::to_string(d.p999) + ", mean " +
           fixed(d.mean, 3);
}

// The canvas export of each sharp JPEG against the export of its own decode given as a TIFF,
// sheet by sheet, at every reduction: the worst per layout. False when an export failed.
bool print_export_fidelity(const fs::path& work) {
    using tvq::bench::Deviation;
    const tvq::RgbImage picture = tvq::bench::sharp_image(1536, 1152);
    const tvq::SourceRegion c = tvq::bench::fidelity_crop(picture.width, picture.height);
    std::printf(
        "Fidelity: the export of sharp JPEGs (zone plate, 1-3 px checkers and lines, "
        "grain; %u x %u, crop at (%u, %u))\nagainst the export of their own pixels as "
        "TIFF, reduced by",
        picture.width, picture.height, uint32_t(c.x), uint32_t(c.y));
    for (double r : tvq::bench::kFidelityReductions) std::printf(" %s", fixed(r, 2).c_str());
    std::printf("\n");
    // Collects the worst figures over all layouts and is what the goal is judged by, while `worst`
    // inside the loop starts afresh for each layout and feeds its own line.
    Deviation all;
    for (const auto& layout : tvq::bench::kFidelityLayouts) {
        const auto jpeg = tvq::bench::jpeg_with(picture, layout.subsampling, 92);
        const fs::path jpg = work / "sharp.jpg", tif = work / "sharp.tiff";
        // The TIFF is made from the decode of the JPEG and not from `picture`, so the loss of the
        // JPEG itself is present on both sides and cancels out. What remains is the difference in
        // how the export reads its source.
        auto decoded = tvq::jpeg_load(jpeg, 1);
        if (!decoded || !tvq::write_file_atomic(jpg, std::string(jpeg.begin(), jpeg.end())) ||
            !tvq::tiff_save(tif, tvq::to_rgb(std::move(decoded).value()), 72, std::nullopt,
                            false)) {
            return false;
        }
        Deviation worst;
        for (double reduction : tvq::bench::kFidelityReductions) {
            std::vector<tvq::RgbImage> sheets;
            // The JPEG comes first and the TIFF second, so sheets[0] and sheets[1] are the two
            // exports of the same pixels at the same reduction. Everything else in the job is
            // identical for both.
            for (const fs::path& source : {jpg, tif}) {
                tvq::ExportJob job;
                job.image_path = source.string();
                job.print.output =
                    (work / ("sheet_of_" + source.extension().string().substr(1) + ".tiff"))
                        .string();
                // A 4:3 face whose picture (the face and 2 mm a side) at 72 dpi is the crop
                // reduced by `reduction`.
                job.print.canvas.width_mm = c.width / reduction * 25.4 / 72 - 4;
                // Keeps the crop's proportions. As an example of the width above, a crop 1200 px
                // wide at reduction 2 should print 600 px, which is 211.67 mm at 72 dpi; less the
                // 4 mm of the two sides the face is 207.67 mm wide, and a crop 900 px high then
                // gives 155.75 mm.
                job.print.canvas.height_mm = job.print.canvas.width_mm * c.height / c.width;
                job.print.canvas.frame_depth_mm = 10;
                job.print.canvas.overlap_mm = 2;
                job.print.canvas.back_margin_mm = 6;
                job.print.canvas.wrap_method = tvq::WrapMethod::mirror();
                // Has to stay equal to the 72 in the width formula, or the picture would no longer
                // be reduced by the intended factor.
                job.print.canvas.output_dpi = 72;
                // The sheets of both sources are written as TIFF, so no second JPEG encode adds
                // differences of its own to the ones being measured.
                job.print.export_config = {tvq::ExportFormat::Tiff, 90, false, false};
                job.crop = tvq::CropRect{uint32_t(c.x), uint32_t(c.y), uint32_t(c.width),
                                         uint32_t(c.height)};
                job.file_name = "sharp";
                if (!export_once(job)) return false;
                auto sheet = tvq::decode_image_file(job.print.output);
                if (!sheet) return false;
                sheets.push_back(tvq::to_rgb(std::move(sheet).value()));
            }
            // The deviation is taken sample against sample, so sheets of different size cannot be
            // compared and count as a failure.
            if (sheets[0].samples.size() != sheets[1].samples.size()) return false;
            worst.widen(tvq::bench::deviation(sheets[0], sheets[1]));
        }
        all.widen(worst);
        std::printf("  %-60s %s\n", (std::string("export of a ") + layout.name + " JPEG").c_str(),
                    deviation_text(worst).c_str());
    }
    std::printf("  %-60s %s   goal max <= 6, 99.9%% <= 2, mean <= 0.25   %s\n", "worst sheet",
                deviation_text(all).c_str(), all.within_goal() ? "met" : "NOT met");
    std::printf(
        "Why in full: a scaled DCT decode (1/2, 1/4, 1/8) that the resampler then reduces "
        "at least k times more,\nagainst the full decode (reductions that leave no such "
        "scale are not counted)\n");
    // This table explains and does not decide: its verdicts have no effect on the return value,
    // which turns false just for exports or files that failed.
    for (double margin : {1.0, 2.0, 3.0, 4.0, 6.0}) {
        const auto per_layout = tvq::bench::scaled_decode_deviation(margin);
        Deviation worst;
        std::string text;
        // Results and layout names are paired by index, so scaled_decode_deviation has to return
        // its entries in the order of kFidelityLayouts.
        for (size_t i = 0; i < per_layout.size(); ++i) {
            worst.widen(per_layout[i]);
            text += std::string(i ? "; " : "") + tvq::bench::kFidelityLayouts[i].name + " " +
                    std::to_string(per_layout[i].max) + "/" + std::to_string(per_layout[i].p999) +
                    "/" + fixed(per_layout[i].mean, 2);
        }
        std::printf("  k = %-4s max/99.9%%/mean: %-58s %s\n", fixed(margin, 0).c_str(),
                    text.c_str(), worst.within_goal() ? "within the goal" : "NOT within the goal");
    }
    return true;
}

// Side-by-side timings: every variant once per round, rounds repeated.
class SideBySide {
  public:
    // The name is the key to the function and its times, so it must be unique within one object: a
    // second add with the same name would replace the first function and run the new one twice per
    // round.
    void add(std::string name, std::function<bool()> run) {
        order_.push_back(name);
        runs_[name] = std::move(run);
    }
    // Going through all variants before starting the next round spreads a slow spell of the
    // machine over all of them, where timing one variant after another would charge it to a single
    // one. The first failure stops everything, because a ratio with a missing side has no use.
    // Times are appended, so a second call would add to the samples.
    bool measure(int rounds) {
        for (int r = 0; r < rounds; ++r) {
            for (const auto& name : order_) {
                const auto t0 = Clock::now();
                if (!runs_[name]()) {
                    std::fprintf(stderr, "%s failed\n", name.c_str());
                    return false;
                }
                times_[name].push_back(seconds_since(t0));
            }
        }
        return true;
    }
    bool has(const std::string& name) const { return times_.count(name) != 0; }
    // The name must match the one given to add letter for letter: at() throws for a name with no
    // recorded times.
    double median_of(const std::string& name) const { return median(times_.at(name)); }
    // Needs a completed measure() of at least one round, since the smallest and largest values are
    // taken without testing for an empty list. main guarantees this by never letting the round
    // count fall below 1.
    void print() const {
        std::printf("  %-56s %9s %9s %9s\n", "", "median ms", "min", "max");
        for (const auto& name : order_) {
            const auto& t = times_.at(name);
            std::printf("  %-56s %9s %9s %9s\n", name.c_str(), fixed(median(t) * 1000, 1).c_str(),
                        fixed(*std::min_element(t.begin(), t.end()) * 1000, 1).c_str(),
                        fixed(*std::max_element(t.begin(), t.end()) * 1000, 1).c_str());
        }
    }

  private:
    // Keeps the order in which variants were added, for running and printing. The maps alone would
    // sort them by name.
    std::vector<std::string> order_;
    std::map<std::string, std::function<bool()>> runs_;
    std::map<std::string, std::vector<double>> times_;
};

}  // namespace

int main(int argc, char** argv) {
    // The memory child: one export in a fresh process, which writes its peak resident memory
    // (the kernel's high-water mark) into the report file.
    if (argc >= 5 && std::string(argv[1]) == "--export-once") {
        // The dpi and the format are optional and default to 300 and JPEG. peak_memory_of_export
        // passes the dpi but not the format.
        const uint32_t dpi = argc > 5 ? uint32_t(std::atoi(argv[5])) : 300;
        const auto format = format_named(argc > 6 ? argv[6] : "jpeg");
        if (!export_once(bench_job(argv[2], argv[3], dpi, format))) return 1;
        // Read after the export, so the high-water mark includes its peak.
        auto status = tvq::read_file("/proc/self/status");
        if (!status) return 1;
        const size_t at = status->find("VmHWM:");
        if (at == std::string::npos) return 1;
        // The 6 skips "VmHWM:". The 24 characters that follow hold the number and its unit and may
        // run into the next line of the status file, which does no harm because the parent parses
        // just the first run of digits.
        return tvq::write_file_atomic(argv[4], status->substr(at + 6, 24)).ok() ? 0 : 1;
    }
    int rounds = 5;
    bool batch_only = false;  // for working on the batch alone
    fs::path source;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc) {
            // At least one round, also for 0 or for text that atoi turns into 0, because the
            // medians and the print-outs need a sample.
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--batch-only") {
            batch_only = true;
        } else {
            source = a;
        }
    }

    std::printf("%s at the start\n", tvq::bench::machine_load().c_str());
    // The process id keeps two benchmarks running at the same time out of each other's files.
    const fs::path work =
        fs::temp_directory_path() / ("tvq-bench-export-" + std::to_string(getpid()));
    fs::create_directories(work);
    // Created once and reused for the floors, so setting up TurboJPEG is not counted against them.
    // Both are used from the main thread alone.
    tjhandle tjd = tjInitDecompress(), tjc = tjInitCompress();
    if (source.empty()) {
        source = work / "photo_24mp.jpg";
        const Child made =
            run({"bash", std::string(TVQ_BENCH_DIR) + "/make_photo_jpeg.sh", source.string()});
        // Any unsuccessful end of the script leads here, and the generated picture then takes its
        // place at the same path and the same 6000 x 4000 pixels.
        if (!ok(made)) {
            std::printf("(ImageMagick missing: a generated photo-like source)\n");
            const std::string bytes = jpeg_of(tjc, tvq::bench::photo_like_image(6000, 4000), 92);
            if (!tvq::write_file_atomic(source, bytes)) return 1;
        }
    }
    auto source_bytes = tvq::read_file(source);
    if (!source_bytes) {
        std::fprintf(stderr, "%s: %s\n", source.c_str(), source_bytes.error().c_str());
        return 1;
    }
    auto source_rgb = rgb_of_jpeg(*source_bytes);
    if (!source_rgb) {
        std::fprintf(stderr, "not a JPEG: %s\n", source.c_str());
        return 1;
    }

    // 0. Fidelity.
    if (!batch_only) {
        if (!print_export_fidelity(work)) {
            std::fprintf(stderr, "the fidelity exports failed\n");
            return 1;
        }
        std::printf("\n");
    }

    // 1. The benchmark job, side by side.
    if (!batch_only) {
        const fs::path out_jpg = work / "ours.jpg", out_pdf = work / "ours.pdf",
                       out_tif = work / "ours.tiff";
        const auto jpeg_job =
            bench_job(source.string(), out_jpg.string(), 300, tvq::ExportFormat::Jpeg);
        const auto pdf_job =
            bench_job(source.string(), out_pdf.string(), 300, tvq::ExportFormat::Pdf);
        const auto tiff_job =
            bench_job(source.string(), out_tif.string(), 300, tvq::ExportFormat::Tiff);
        // This untimed export supplies the canvas that the floors encode, so they work on the very
        // print the export produces. It also gives the byte count by which peak memory is later
        // divided.
        if (!export_once(jpeg_job)) return 1;
        auto canvas = rgb_of_jpeg(tvq::read_file(out_jpg).value());
        if (!canvas) return 1;
        const double canvas_bytes = double(canvas->samples.size());
        auto sized = tvq::export_geometry(jpeg_job.print.canvas, source_rgb->width,
                                          source_rgb->height, 1, 1, false, tvq::ExportFormat::Jpeg);
        const auto g = sized.value();
        std::printf("source %u x %u JPEG; print %u x %u px at %u dpi (%s MP, %s MB of samples)\n",
                    source_rgb->width, source_rgb->height, canvas->width, canvas->height, g.dpi,
                    fixed(double(canvas->width) * canvas->height / 1e6, 1).c_str(),
                    fixed(canvas_bytes / 1e6, 1).c_str());
        std::printf("%d rounds, figures side by side\n\n", rounds);

        // The strip height comes from the TIFF writer's own helper, so the floor compresses strips
        // of the same size as that helper prescribes for this width.
        const uint32_t strip_rows = tvq::tiff_rows_per_strip(canvas->width);
        SideBySide side;
        side.add("JPEG floor (TurboJPEG decode + encode, 1 thread)",
                 [&] { return tj_decode(tjd, *source_bytes) && tj_encode(tjc, *canvas, 95); });
        side.add("export to JPEG", [&] { return export_once(jpeg_job); });
        side.add("PDF floor (decode + libjpeg q95 encode, 1 thread)", [&] {
            return tj_decode(tjd, *source_bytes) && tvq::jpeg_encode_baseline(*canvas, 95).ok();
        });
        side.add("export to PDF", [&] { return export_once(pdf_job); });
        side.add("TIFF floor (decode + LZW with predictor, 1 thread)", [&] {
            if (!tj_decode(tjd, *source_bytes)) return false;
            std::vector<uint8_t> strip;
            // The last strip takes what is left. With 5000 rows and strips of 64, 78 full strips
            // cover 4992 rows and the last one has 8. `strip` is reused from one call to the next,
            // and no file is written.
            for (uint32_t y = 0; y < canvas->height; y += strip_rows) {
                tvq::encode_lzw_strip(canvas->row(y), canvas->width,
                                      std::min(strip_rows, canvas->height - y), strip);
            }
            return true;
        });
        side.add("export to TIFF (LZW)", [&] { return export_once(tiff_job); });
        // Keeps the intermediate pictures of libvips in memory where the system offers that, so
        // disk speed does not count against it. Elsewhere they go into the work folder.
        const fs::path shm = fs::exists("/dev/shm") ? fs::path("/dev/shm") : work;
        const std::string v1 = (shm / ("tvq_bench_1_" + std::to_string(getpid()) + ".v")).string();
        const std::string v2 = (shm / ("tvq_bench_2_" + std::to_string(getpid()) + ".v")).string();
        const bool vips = ok(run({"vips", "--version"}));
        if (vips) {
            // The two axes get their own factors, because the target's proportions need not match
            // the source's. A 3000-pixel target from a 6000-pixel source is passed as 0.500000.
            const std::string sx = fixed(double(g.target_width) / source_rgb->width, 6);
            const std::string sy = fixed(double(g.target_height) / source_rgb->height, 6);
            // The size after the mirror step: the picture plus the border on both sides. A
            // 5000-pixel target with a border of 400 needs 5800, and the picture is placed at
            // offset 400. The white back margin is then added in the same way up to the full
            // canvas.
            const std::string bw = std::to_string(g.target_width + 2 * g.border);
            const std::string bh = std::to_string(g.target_height + 2 * g.border);
            const std::string cw = std::to_string(g.canvas_width),
                              ch = std::to_string(g.canvas_height);
            const std::string border = std::to_string(g.border), back = std::to_string(g.back_px);
            const std::string vout = (work / "vips.jpg").string();
            // Captures by copy, because the sizes and paths are locals of this block and are gone
            // by the time measure() calls the function.
            side.add("libvips, the same job (4 commands)", [=] {
                // The commands hand the picture on through v1, v2 and v1 again. Overwriting v1 in
                // the third step is possible since its content was already taken up into v2. The
                // chain stops at the first command that fails, and its time includes starting four
                // processes.
                return ok(run({"vips", "resize", source.string(), v1, sx, "--vscale", sy,
                               "--kernel", "lanczos3"})) &&
                       ok(run({"vips", "embed", v1, v2, border, border, bw, bh, "--extend",
                               "mirror"})) &&
                       ok(run(
                           {"vips", "embed", v2, v1, back, back, cw, ch, "--extend", "white"})) &&
                       ok(run(
                           {"vips", "jpegsave", v1, vout, "--Q", "95", "--subsample-mode", "on"}));
            });
        }
        if (!side.measure(rounds)) return 1;
        // These may lie in /dev/shm, outside the work folder, so the cleanup at the end would not
        // reach them. Removing a file that does not exist is no error, which covers a run without
        // vips.
        fs::remove(v1);
        fs::remove(v2);
        side.print();
        std::printf("\n");
        const double jpeg_ratio =
            side.median_of("export to JPEG") /
            side.median_of("JPEG floor (TurboJPEG decode + encode, 1 thread)");
        goal_line("JPEG export / its floor", jpeg_ratio, "<= 1.00 (moonshot 0.80)", 1.0);
        // Without vips this variant was never added, and asking for its median would throw.
        if (vips) {
            goal_line("JPEG export / libvips",
                      side.median_of("export to JPEG") /
                          side.median_of("libvips, the same job (4 commands)"),
                      "<= 0.50", 0.5);
        } else {
            std::printf(
                "  JPEG export / libvips: vips not installed (apt-get install libvips-tools)\n");
        }
        goal_line("PDF export / its floor",
                  side.median_of("export to PDF") /
                      side.median_of("PDF floor (decode + libjpeg q95 encode, 1 thread)"),
                  "<= 1.00", 1.0);
        goal_line("TIFF (LZW) export / its floor",
                  side.median_of("export to TIFF (LZW)") /
                      side.median_of("TIFF floor (decode + LZW with predictor, 1 thread)"),
                  "<= 1.20", 1.2);

        // 2. and 3. A 12000 x 8000 source: peak memory at 150 dpi, growth over 150 / 200 / 300 dpi.
        const uint64_t peak = peak_memory_of_export(work, source.string(), 300);
        std::printf("\nPeak resident memory of one export (a fresh process each)\n");
        goal_line("benchmark job: peak / canvas bytes (" + fixed(double(peak) / 1e6, 1) + " MB)",
                  double(peak) / canvas_bytes, "<= 1.50", 1.5);
        const fs::path big = work / "photo_96mp.jpg";
        {
            const std::string bytes = jpeg_of(tjc, tvq::bench::photo_like_image(12000, 8000), 92);
            if (!tvq::write_file_atomic(big, bytes)) return 1;
        }
        struct Growth {
            // One row of the growth table. The megabytes here are millions of bytes, for the
            // canvas as well as for the peak, so their quotient is a plain ratio.
            uint32_t dpi;
            double mp, canvas_mb, seconds, peak_mb;
        };
        std::vector<Growth> growth;
        // 150 dpi has to stay first: the goal for the 96-MP source reads growth[0].
        for (uint32_t dpi : {150u, 200u, 300u}) {
            const fs::path out = work / ("big_" + std::to_string(dpi) + ".jpg");
            const auto job = bench_job(big.string(), out.string(), dpi, tvq::ExportFormat::Jpeg);
            std::vector<double> t;
            // Half the rounds, as each export here works from a 96-megapixel source. The default
            // of 5 gives 2 samples, of which median() returns the slower.
            for (int r = 0; r < std::max(1, rounds / 2); ++r) {
                const auto t0 = Clock::now();
                if (!export_once(job)) return 1;
                t.push_back(seconds_since(t0));
            }
            // The canvas size is computed from the geometry, so the large print need not be
            // decoded again to learn it. Three bytes a pixel then give the canvas bytes.
            auto s = tvq::export_geometry(job.print.canvas, 12000, 8000, 1, 1, false,
                                          tvq::ExportFormat::Jpeg);
            const auto gg = s.value();
            const double pixels = double(gg.canvas_width) * gg.canvas_height;
            const uint64_t p = peak_memory_of_export(work, big.string(), dpi);
            growth.push_back({dpi, pixels / 1e6, pixels * 3 / 1e6, median(t), double(p) / 1e6});
            fs::remove(out);
        }
        goal_line(
            "96-MP source at 150 dpi: peak / canvas bytes (" + fixed(growth[0].peak_mb, 1) + " MB)",
            growth[0].peak_mb / growth[0].canvas_mb, "<= 2.50", 2.5);
        std::printf("\nGrowth with the output, 12000 x 8000 source (median of %d)\n",
                    std::max(1, rounds / 2));
        std::printf("  %5s %9s %11s %9s %10s %10s %11s\n", "dpi", "print MP", "canvas MB", "ms",
                    "ms per MP", "peak MB", "peak/canvas");
        for (const auto& r : growth) {
            std::printf("  %5u %9s %11s %9s %10s %10s %11s\n", r.dpi, fixed(r.mp, 1).c_str(),
                        fixed(r.canvas_mb, 1).c_str(), fixed(r.seconds * 1000, 0).c_str(),
                        fixed(r.seconds * 1000 / r.mp, 1).c_str(), fixed(r.peak_mb, 1).c_str(),
                        fixed(r.peak_mb / r.canvas_mb, 2).c_str());
        }
        fs::remove(big);
    }

    // 4. The batch: 16 copies of a 12-MP JPEG, once as TurboJPEG writes it (no restart
    // markers: each source is decoded on one thread) and once with a restart marker before every
    // MCU row, as many cameras write (each source decoded in bands).
    const tvq::RgbImage twelve = tvq::resize_exact(*source_rgb, 4243, 2828);
    // Both batches are encoded from the same 4243 x 2828 pixels, 11999204 in all, so a difference
    // between their times comes from how the JPEGs are laid out and not from the picture.
    const std::string copy = jpeg_of(tjc, twelve, 92);
    auto marked = tvq::jpeg_encode_bands(twelve, tvq::turbojpeg_settings(92));
    if (!marked) return 1;
    const std::vector<uint8_t> marked_bytes = marked->joined();
    const std::string marked_copy(marked_bytes.begin(), marked_bytes.end());
    const fs::path batch_out = work / "batch_out";
    fs::create_directories(batch_out);
    auto copies_in = [&](const std::string& folder, const std::string& bytes) {
        std::vector<fs::path> files;
        fs::create_directories(work / folder);
        for (int i = 0; i < kBatchCopies; ++i) {
            files.push_back(work / folder / ("copy_" + std::to_string(i) + ".jpg"));
            // Clearing the list signals the failure through its length. The loop goes on, but the
            // copies still to come cannot bring it back to 16: a failure at copy 3 leaves the 12
            // files from 4 to 15, and the check below stops the program.
            if (!tvq::write_file_atomic(files.back(), bytes)) files.clear();
        }
        return files;
    };
    const std::vector<fs::path> inputs = copies_in("batch_in", copy);
    const std::vector<fs::path> marked_inputs = copies_in("batch_in_marked", marked_copy);
    if (inputs.size() != kBatchCopies || marked_inputs.size() != kBatchCopies) return 1;
    const unsigned threads = tvq::batch_thread_count(tvq::available_processors());
    // Exports the files in sequence and returns the wall time, or -1 as soon as one fails. All
    // jobs write to the same output file, which keeps the disk use at one print.
    auto one_at_a_time = [&](const std::vector<fs::path>& files, bool one_thread) {
        const auto t0 = Clock::now();
        for (const auto& input : files) {
            const auto job = bench_job(input.string(), (work / "single.jpg").string(), 300,
                                       tvq::ExportFormat::Jpeg);
            bool done = false;
            if (one_thread) {
                // An arena with a single slot confines the TBB work started inside it to the
                // calling thread. This is the baseline by which the speed-up per worker thread is
                // measured.
                tbb::task_arena arena(1);
                arena.execute([&] { done = export_once(job); });
            } else {
                done = export_once(job);
            }
            if (!done) return -1.0;
        }
        return seconds_since(t0);
    };
    BenchContext ctx(work / "home");
    auto batch_process = [&](const std::vector<fs::path>& files) {
        const auto t0 = Clock::now();
        const std::string answer =
            call_and_wait(ctx, "batch_process", batch_args(files, batch_out));
        // rfind with position 0 can match just at the very start, so this tests the prefix that
        // call_and_wait puts before a successful answer.
        if (answer.rfind("ok:", 0) != 0) {
            std::printf("  batch failed: %s\n", answer.c_str());
            return -1.0;
        }
        return seconds_since(t0);
    };
    // Wall, processor and kernel time of each way, so that a machine busy with other work shows
    // as processor time that the wall clock did not get.
    struct Way {
        const char* name;
        std::function<double()> run;
        std::vector<double> wall, cpu, sys;
    };
    // The speed-ups further down pick these by position, 0 to 4, so a new way belongs at the end
    // or the indices have to follow. The three time lists start empty and are filled round by
    // round.
    std::vector<Way> ways = {
        {"one job at a time, each on one thread", [&] { return one_at_a_time(inputs, true); }},
        {"one job at a time, each with the whole machine",
         [&] { return one_at_a_time(inputs, false); }},
        {"batch_process", [&] { return batch_process(inputs); }},
        {"with restart markers: one at a time, one thread",
         [&] { return one_at_a_time(marked_inputs, true); }},
        {"with restart markers: batch_process", [&] { return batch_process(marked_inputs); }},
    };
    const int batch_rounds = std::max(1, rounds / 2);
    for (int r = 0; r < batch_rounds; ++r) {
        for (Way& way : ways) {
            // Both totals are read before the way runs and subtracted afterwards. The batch
            // workers are threads of this process, so their time is included.
            const double c0 = cpu_seconds(), s0 = system_seconds();
            const double wall = way.run();
            if (wall < 0) return 1;
            way.wall.push_back(wall);
            way.cpu.push_back(cpu_seconds() - c0);
            way.sys.push_back(system_seconds() - s0);
        }
    }
    std::printf("\nBatch of %d x 12-MP JPEGs on %u worker threads (median of %d)\n", kBatchCopies,
                threads, batch_rounds);
    std::printf("  %-50s %9s %9s %9s %12s\n", "", "wall ms", "CPU ms", "of it sys", "busy threads");
    for (const Way& way : ways) {
        const double wall = median(way.wall), cpu = median(way.cpu);
        // The last column is processor time over wall time, the average number of threads at work:
        // 24 s of CPU in 3 s of wall time is 8.0. A value well below the worker count means that
        // threads were waiting or that the machine was busy elsewhere.
        std::printf("  %-50s %9s %9s %9s %12s\n", way.name, fixed(wall * 1000, 0).c_str(),
                    fixed(cpu * 1000, 0).c_str(), fixed(median(way.sys) * 1000, 0).c_str(),
                    fixed(cpu / wall, 1).c_str());
    }
    const double t_one = median(ways[0].wall), t_all = median(ways[1].wall),
                 t_batch = median(ways[2].wall);
    // The share of perfect scaling that is reached. If one thread needs 32 s and the batch 4 s on
    // 10 workers, the speed-up is 8 and the figure 0.80, which meets the goal of 0.75.
    const double per_thread = t_one / t_batch / threads;
    std::printf("  %-60s %7s   goal %-24s %s\n", "speed-up per worker thread (over one thread)",
                fixed(per_thread, 2).c_str(), ">= 0.75", per_thread >= 0.75 ? "met" : "NOT met");
    // The same division with a harder baseline: single jobs that may already use all processors.
    // It carries no goal, and the factor in brackets tells how much a batch gains over running the
    // jobs one by one.
    std::printf("  %-60s %7s   (%s x one job at a time with the whole machine)\n",
                "speed-up per worker thread (over whole-machine jobs)",
                fixed(t_all / t_batch / threads, 2).c_str(), fixed(t_all / t_batch, 2).c_str());
    const double marked_per_thread = median(ways[3].wall) / median(ways[4].wall) / threads;
    // The batch's ceiling on this machine: its steps stream canvases through memory, and the
    // memory a thread gets shrinks as the others run.
    const double alone = copy_gb_per_second_per_thread(1);
    // Divided by the rate of a lone thread this shows what memory alone allows: 12 GB/s alone and
    // 6 GB/s together give 0.50, so a step that mostly copies could not reach 0.75 per thread on
    // such a machine.
    const double together = copy_gb_per_second_per_thread(threads);
    std::printf("  %-60s %7s   goal %-24s %s\n", "with restart markers: speed-up per worker thread",
                fixed(marked_per_thread, 2).c_str(), ">= 0.75",
                marked_per_thread >= 0.75 ? "met" : "NOT met");
    std::printf("  %-60s %7s   (%s GB/s alone, %s GB/s each of %u at once)\n",
                "memory copy rate per thread, all at once / alone",
                fixed(together / alone, 2).c_str(), fixed(alone, 1).c_str(),
                fixed(together, 1).c_str(), threads);

    // 5. The print-preview update from the page's source preview.
    if (!batch_only) {
        auto preview_url = tvq::make_source_preview(source.string());
        if (!preview_url) return 1;
        tvq::CanvasPreviewRequest request;
        request.image_path = source.string();
        request.config = bench_canvas(300);
        request.markers = tvq::default_preview_marker_config();
        request.label = tvq::default_edge_label_config();
        request.label.enabled = true;
        request.file_name = source.filename().string();
        // The preview is given together with the source's own dimensions, because its pixels alone
        // do not tell how large the original is.
        request.source_preview = *preview_url;
        request.orig_width = source_rgb->width;
        request.orig_height = source_rgb->height;
        auto rendered = tvq::render_canvas_preview(request);
        if (!rendered) {
            std::fprintf(stderr, "%s\n", rendered.error().c_str());
            return 1;
        }
        // A data URL carries its base64 text after the first comma. Without a comma, find gives
        // npos, which wraps to 0 when 1 is added, so the whole text would be decoded. The view
        // points into `rendered`, which must stay alive while it is used.
        const std::string_view url = rendered->preview_data_url;
        const auto sheet_jpeg = tvq::base64_decode(url.substr(url.find(',') + 1));
        // The rendered sheet is decoded again so that the floor encodes a picture of exactly the
        // size and content that the render puts out.
        const auto sheet = rgb_of_jpeg(std::string(sheet_jpeg->begin(), sheet_jpeg->end()));
        const std::string_view purl = *preview_url;
        const auto preview_bytes = tvq::base64_decode(purl.substr(purl.find(',') + 1)).value();
        const std::string preview_jpeg(preview_bytes.begin(), preview_bytes.end());
        SideBySide preview;
        preview.add("preview floor (decode preview + encode sheet, 1 thread)",
                    [&] { return tj_decode(tjd, preview_jpeg) && tj_encode(tjc, *sheet, 80); });
        preview.add("prepare_canvas render from the source preview",
                    [&] { return tvq::render_canvas_preview(request).ok(); });
        // Four times the usual rounds, so the default of 5 gives 20 samples for each of the two
        // variants.
        if (!preview.measure(rounds * 4)) return 1;
        std::printf("\nPrint preview: %u x %u sheet from the %s-byte source preview\n",
                    sheet->width, sheet->height, std::to_string(preview_jpeg.size()).c_str());
        preview.print();
        goal_line("preview update / its floor",
                  preview.median_of("prepare_canvas render from the source preview") /
                      preview.median_of("preview floor (decode preview + encode sheet, 1 thread)"),
                  "<= 1.50", 1.5);
    }

    // Released after the last measurement, because the floor functions capture these handles by
    // reference and use them whenever they run.
    tjDestroy(tjd);
    tjDestroy(tjc);
    // Takes the sources made here, the prints, the batch folders and the private data home with
    // it. A photo named on the command line is read in place and not copied here.
    fs::remove_all(work);
    std::printf("\n%s at the end\n", tvq::bench::machine_load().c_str());
    return 0;
}

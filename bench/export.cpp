// The canvas export against the codec floor and libvips, its peak memory, and the batch
// export's throughput, in one run.
//
//   bench_export [photo.jpg]   (default: bench/make_photo_jpeg.sh makes a 6000 x 4000 photo)
//
// The job: 600 x 400 mm, frame depth 40 mm, overlap 3 mm, back margin 20 mm, mirror wrap,
// markers and edge label on, 300 dpi, JPEG quality 95.
//   floor   TurboJPEG decode of the source plus encode of the output canvas, nothing else
//   vips    vips resize --kernel lanczos3, embed --extend mirror, embed --extend white,
//           jpegsave (skipped when vips is not installed)
//   memory  peak resident memory of a process that runs only the export, against the canvas
//   batch   16 copies of a 12-MP JPEG through batch_process against one job at a time

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "codecs/image_decode.h"
#include "commands/batch/batch_pool.h"
#include "commands/dispatcher.h"
#include "commands/export/export_geometry.h"
#include "commands/export/export_pipeline.h"
#include "processing/resize.h"
#include "utils/atomic_file.h"

extern char** environ;

namespace {

using tvq::bench::fixed;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int kRuns = 3;
constexpr int kBatchCopies = 16;

double best_of(int runs, const std::function<bool()>& run) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Clock::now();
        if (!run()) return -1;
        best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
    }
    return best;
}

struct Child {
    bool started = false;
    int status = -1;
};

// Runs a program (argument vector, no shell) with its output discarded.
Child run(const std::vector<std::string>& argv) {
    Child c;
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return c;
    if (waitpid(pid, &c.status, 0) != pid) return c;
    c.started = !(WIFEXITED(c.status) && WEXITSTATUS(c.status) == 127);
    return c;
}

bool ok(const Child& c) {
    return c.started && WIFEXITED(c.status) && WEXITSTATUS(c.status) == 0;
}

tvq::ExportJob bench_job(const std::string& source, const std::string& output) {
    tvq::ExportJob job;
    job.image_path = source;
    job.output_path = output;
    const tvq::bench::BenchPrint print = tvq::bench::bench_print();
    job.canvas = print.canvas;
    job.canvas.width_mm = 600;
    job.canvas.height_mm = 400;
    job.export_config = print.export_config;
    job.markers = print.markers;
    job.edge_label = tvq::default_edge_label_config();
    job.edge_label.enabled = true;
    job.file_name = fs::path(source).filename().string();
    return job;
}

bool export_once(const tvq::ExportJob& job) {
    auto r = tvq::export_canvas_file(job, nullptr, [](uint32_t, std::string_view) {});
    if (auto* e = tvq::export_failure(r)) {
        std::fprintf(stderr, "export failed: %s\n", e->message().c_str());
        return false;
    }
    return true;
}

struct Rgb8 {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
};

std::optional<Rgb8> tj_decode(tjhandle tj, const std::string& jpeg) {
    Rgb8 img;
    int sub = 0, cs = 0;
    const auto* data = reinterpret_cast<const unsigned char*>(jpeg.data());
    if (tjDecompressHeader3(tj, data, jpeg.size(), &img.width, &img.height, &sub, &cs) != 0) {
        return std::nullopt;
    }
    img.pixels.resize(size_t(img.width) * img.height * 3);
    if (tjDecompress2(tj, data, jpeg.size(), img.pixels.data(), img.width, img.width * 3,
                      img.height, TJPF_RGB, 0) != 0) {
        return std::nullopt;
    }
    return img;
}

bool tj_encode(tjhandle tj, const Rgb8& img, int quality) {
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const bool done = tjCompress2(tj, img.pixels.data(), img.width, img.width * 3, img.height,
                                  TJPF_RGB, &out, &size, TJSAMP_420, quality, 0) == 0;
    tjFree(out);
    return done;
}

// The core's view of the world for the batch command: a private data home, events dropped.
class BenchContext : public tvq::AppContext {
  public:
    explicit BenchContext(fs::path home) : home_(std::move(home)) {}
    tvq::Result<fs::path> data_home() const override { return home_; }
    tvq::Result<fs::path> config_home() const override { return home_; }
    tvq::Status emit(std::string_view, std::string_view) override { return tvq::ok_status(); }

  private:
    fs::path home_;
};

// The batch job: the benchmark job's settings for `copies` of the 12-MP source.
nlohmann::json batch_args(const fs::path& in, const fs::path& out, int copies) {
    nlohmann::json jobs = nlohmann::json::array();
    for (int i = 0; i < copies; ++i) {
        jobs.push_back({{"inputPath", (in / ("copy_" + std::to_string(i) + ".jpg")).string()},
                        {"outputDir", out.string()}});
    }
    return {
        {"jobs", jobs},
        {"config",
         {{"widthMm", 600},
          {"heightMm", 400},
          {"frameDepthMm", 40},
          {"overlapMm", 3},
          {"backMarginMm", 20},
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
          {"showHangingPoints", true}}},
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

std::string call_and_wait(tvq::AppContext& ctx, std::string_view name, nlohmann::json args) {
    std::mutex m;
    std::condition_variable cv;
    std::optional<std::string> answer;
    tvq::invoke_command(ctx, name, std::move(args), [&](tvq::CommandAnswer a) {
        std::lock_guard lock(m);
        answer = a.ok() ? "ok:" + a.value() : "error:" + a.error();
        cv.notify_all();
    });
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return answer.has_value(); });
    return *answer;
}

void row(const char* name, double seconds, const std::string& note) {
    std::printf("  %-46s %9s ms   %s\n", name, fixed(seconds * 1000, 1).c_str(), note.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    // The memory child: one export in a fresh process, which writes its peak resident memory
    // (the kernel's high-water mark) into the report file.
    if (argc == 5 && std::string(argv[1]) == "--export-once") {
        if (!export_once(bench_job(argv[2], argv[3]))) return 1;
        auto status = tvq::read_file("/proc/self/status");
        if (!status) return 1;
        const size_t at = status->find("VmHWM:");
        if (at == std::string::npos) return 1;
        return tvq::write_file_atomic(argv[4], status->substr(at + 6, 24)).ok() ? 0 : 1;
    }

    const fs::path work =
        fs::temp_directory_path() / ("tvq-bench-export-" + std::to_string(getpid()));
    fs::create_directories(work);
    fs::path source = argc > 1 ? fs::path(argv[1]) : work / "photo_24mp.jpg";
    if (argc <= 1) {
        const Child made =
            run({"bash", std::string(TVQ_BENCH_DIR) + "/make_photo_jpeg.sh", source.string()});
        if (!ok(made)) {
            std::fprintf(stderr, "could not make the photo (needs ImageMagick); pass a JPEG\n");
            return 1;
        }
    }
    auto source_bytes = tvq::read_file(source);
    if (!source_bytes) {
        std::fprintf(stderr, "%s: %s\n", source.c_str(), source_bytes.error().c_str());
        return 1;
    }
    tjhandle tjd = tjInitDecompress(), tjc = tjInitCompress();
    auto decoded_source = tj_decode(tjd, *source_bytes);
    if (!decoded_source) {
        std::fprintf(stderr, "not a JPEG: %s\n", source.c_str());
        return 1;
    }
    std::printf("source %d x %d JPEG, best of %d runs\n", decoded_source->width,
                decoded_source->height, kRuns);

    // Our export.
    const fs::path ours = work / "ours.jpg";
    const tvq::ExportJob job = bench_job(source.string(), ours.string());
    const double t_ours = best_of(kRuns, [&] { return export_once(job); });
    if (t_ours < 0) return 1;
    auto canvas = tj_decode(tjd, tvq::read_file(ours).value());
    if (!canvas) return 1;
    const double canvas_mp = double(canvas->width) * canvas->height / 1e6;
    std::printf("print %d x %d px (%s MP)\n\n", canvas->width, canvas->height,
                fixed(canvas_mp, 1).c_str());

    // The codec floor: decode the source, encode the same canvas.
    const double t_floor = best_of(kRuns, [&] {
        return tj_decode(tjd, *source_bytes).has_value() && tj_encode(tjc, *canvas, 95);
    });
    row("codec floor (decode source + encode canvas)", t_floor, "");
    row("export_canvas_file to JPEG", t_ours,
        fixed(t_ours / t_floor, 2) + "x the floor   (goal at most 1.50x)");

    // libvips doing the same job.
    const fs::path shm = fs::exists("/dev/shm") ? fs::path("/dev/shm") : work;
    const std::string v1 = (shm / "tvq_bench_1.v").string(), v2 = (shm / "tvq_bench_2.v").string();
    const std::string vout = (work / "vips.jpg").string();
    // The same sizes as ours: picture, wrap border and back margin at the export resolution.
    auto sized = tvq::export_geometry(job.canvas, uint32_t(decoded_source->width),
                                      uint32_t(decoded_source->height), 1, 1, false,
                                      job.export_config.format);
    const auto g = std::get<tvq::ExportGeometry>(sized);
    const std::string sx = fixed(double(g.target_width) / decoded_source->width, 6);
    const std::string sy = fixed(double(g.target_height) / decoded_source->height, 6);
    const std::string bw = std::to_string(g.target_width + 2 * g.border);
    const std::string bh = std::to_string(g.target_height + 2 * g.border);
    const std::string cw = std::to_string(g.canvas_width), ch = std::to_string(g.canvas_height);
    const std::string border = std::to_string(g.border), back = std::to_string(g.back_px);
    const Child probe = run({"vips", "--version"});
    if (ok(probe)) {
        const double t_vips = best_of(kRuns, [&] {
            return ok(run({"vips", "resize", source.string(), v1, sx, "--vscale", sy, "--kernel",
                           "lanczos3"})) &&
                   ok(run(
                       {"vips", "embed", v1, v2, border, border, bw, bh, "--extend", "mirror"})) &&
                   ok(run({"vips", "embed", v2, v1, back, back, cw, ch, "--extend", "white"})) &&
                   ok(run({"vips", "jpegsave", v1, vout, "--Q", "95", "--subsample-mode", "on"}));
        });
        fs::remove(v1);
        fs::remove(v2);
        if (t_vips > 0) {
            row("libvips, the same job", t_vips,
                "ours is " + fixed(t_vips / t_ours, 2) + "x as fast   (goal above 1.00x)");
        } else {
            std::printf("  libvips: a step failed\n");
        }
    } else {
        std::printf("  libvips: not installed, skipped (apt-get install libvips-tools)\n");
    }

    // Peak memory of the export alone.
    const fs::path report = work / "rss.txt";
    const Child child = run({"/proc/self/exe", "--export-once", source.string(),
                             (work / "rss.jpg").string(), report.string()});
    uint64_t hwm_kb = 0;
    if (auto text = tvq::read_file(report); ok(child) && text) {
        const size_t digit = text->find_first_of("0123456789");
        const size_t end = std::min(text->find_first_not_of("0123456789", digit), text->size());
        if (digit != std::string::npos) {
            std::from_chars(text->data() + digit, text->data() + end, hwm_kb);
        }
    }
    if (hwm_kb > 0) {
        const double canvas_bytes = double(canvas->width) * canvas->height * 3;
        const double rss = double(hwm_kb) * 1024;
        std::printf("\n  %-46s %9s MB   %sx the canvas (%s MB)   (goal at most 3.00x)\n",
                    "peak resident memory of one export", fixed(rss / 1e6, 1).c_str(),
                    fixed(rss / canvas_bytes, 2).c_str(), fixed(canvas_bytes / 1e6, 1).c_str());
    }

    // Batch throughput: 16 copies of a 12-MP JPEG.
    auto full = tvq::open_full_image(source.string());
    if (!full) return 1;
    const tvq::RgbImage twelve =
        tvq::resize_exact(tvq::to_rgb(std::move(full).value()), 4243, 2828);
    Rgb8 small{int(twelve.width), int(twelve.height),
               std::vector<unsigned char>(twelve.samples.begin(), twelve.samples.end())};
    unsigned char* jpeg = nullptr;
    unsigned long jpeg_size = 0;
    tjCompress2(tjc, small.pixels.data(), small.width, small.width * 3, small.height, TJPF_RGB,
                &jpeg, &jpeg_size, TJSAMP_420, 92, 0);
    const std::string copy(reinterpret_cast<char*>(jpeg), jpeg_size);
    tjFree(jpeg);
    const fs::path in = work / "batch_in";
    fs::create_directories(in);
    const unsigned threads = tvq::batch_thread_count(tvq::available_processors());
    const int most = std::max<int>(kBatchCopies, int(2 * threads));
    for (int i = 0; i < most; ++i) {
        if (!tvq::write_file_atomic(in / ("copy_" + std::to_string(i) + ".jpg"), copy).ok()) {
            return 1;
        }
    }
    tvq::ExportJob one = bench_job((in / "copy_0.jpg").string(), (work / "single.jpg").string());
    const double t_single = best_of(kRuns, [&] { return export_once(one); });
    std::printf("\n  %-46s %9s ms\n", "one 12-MP job", fixed(t_single * 1000, 1).c_str());
    BenchContext ctx(work / "home");
    // 16 copies as asked, and twice the pool's threads, where whole waves of jobs fill it.
    for (int copies : {kBatchCopies, int(2 * threads)}) {
        const fs::path out = work / ("batch_out_" + std::to_string(copies));
        fs::create_directories(out);
        nlohmann::json args = batch_args(in, out, copies);
        std::string answer;
        const double t_batch = best_of(2, [&] {
            answer = call_and_wait(ctx, "batch_process", args);
            return answer.rfind("ok:", 0) == 0;
        });
        if (t_batch < 0) {
            std::printf("  batch failed: %s\n", answer.c_str());
            continue;
        }
        // Jobs run whole on one thread: ceil(copies / threads) waves bound the speed-up.
        const int waves = (copies + int(threads) - 1) / int(threads);
        const double bound = double(copies) / (waves * double(threads));
        const double speedup = t_single * copies / t_batch;
        const std::string name = "batch of " + std::to_string(copies) + " copies";
        std::printf(
            "  %-46s %9s ms   %sx the single-job rate on %u threads = %s per thread"
            "   (goal at least 0.60; whole jobs allow at most %s)\n",
            name.c_str(), fixed(t_batch * 1000, 1).c_str(), fixed(speedup, 2).c_str(), threads,
            fixed(speedup / threads, 2).c_str(), fixed(bound, 2).c_str());
    }
    tjDestroy(tjd);
    tjDestroy(tjc);
    fs::remove_all(work);
    return 0;
}

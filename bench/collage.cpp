// The collage preview and export, each beside the figure it must stay near, in one run:
//   preview  prepare_collage_preview's render of a 2 x 2 collage of four 24-megapixel JPEGs
//            (600 x 400 mm, 40 mm frame, mirror wrap) against four scaled TurboJPEG decodes of
//            the same files, the work no preview of them can skip, one after the other and
//            side by side on four threads (as the preview reads them);
//   export   export_collage of that collage at 300 dpi against the single-canvas export of a
//            photo large enough for 300 dpi (7200 x 4800) on the same canvas: the same sheet;
//   memory   the peak resident memory (a fresh process each) of the export and the preview of
//            four frames of one 24000 x 16000 JPEG on a 300 x 200 mm collage at 300 dpi,
//            against their goals (1 GB and 600 MB).
//
//   bench_collage [photo1.jpg photo2.jpg photo3.jpg photo4.jpg]
//   (default: four generated 6000 x 4000 photo-like JPEGs)

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "codecs/jpeg_save.h"
#include "commands/collage/collage_commands.h"
#include "commands/collage/collage_sources.h"
#include "commands/export/export_pipeline.h"
#include "commands/image_load/previews.h"
#include "utils/atomic_file.h"

extern char** environ;

namespace {

using tvq::bench::fixed;
using tvq::bench::median_of;
namespace fs = std::filesystem;

constexpr int kPreviewRuns = 9;
constexpr int kExportRuns = 3;

tvq::CollageConfig two_by_two(const std::vector<std::string>& photos, double width_mm = 600,
                              double height_mm = 400) {
    // The 2 x 2 grid as the page lays it out with 6 mm padding and a 2 % gap.
    tvq::CollageConfig c;
    const double pad = 6, w = (width_mm - 2 * pad) * 0.49, h = (height_mm - 2 * pad) * 0.49;
    const double x2 = pad + (width_mm - 2 * pad) * 0.51, y2 = pad + (height_mm - 2 * pad) * 0.51;
    const double xs[] = {pad, x2, pad, x2}, ys[] = {pad, pad, y2, y2};
    for (size_t i = 0; i < 4; ++i) {
        tvq::CollageItem item;
        item.id = "frame-" + std::to_string(i);
        item.image_path = photos[i % photos.size()];
        item.x = xs[i];
        item.y = ys[i];
        item.width_mm = w;
        item.height_mm = h;
        item.z_index = uint32_t(i);
        item.opacity = 1;
        c.items.push_back(item);
    }
    c.background_color = "#ffffff";
    return c;
}

// The memory job: four frames of one photo on 300 x 200 mm at 300 dpi.
tvq::CanvasConfig memory_canvas() {
    tvq::CanvasConfig canvas = tvq::bench::bench_print().canvas;
    canvas.width_mm = 300;
    canvas.height_mm = 200;
    canvas.output_dpi = 300;
    return canvas;
}

// In a fresh process: the export or the preview of the memory job, then the process's peak
// resident memory (the kernel's high-water mark) into `report`.
int memory_child(const std::string& what, const std::string& photo, const std::string& report) {
    const tvq::bench::BenchPrint print = tvq::bench::bench_print();
    const tvq::CollageConfig collage = two_by_two({photo}, 300, 200);
    if (what == "export") {
        tvq::CollageExportJob job;
        job.collage = collage;
        job.print.canvas = memory_canvas();
        job.print.export_config = print.export_config;
        job.print.markers = print.markers;
        job.print.output = report + ".jpg";
        auto r = tvq::export_collage_file(job);
        fs::remove(job.print.output);
        if (!r) {
            std::fprintf(stderr, "collage export: %s\n", r.error().c_str());
            return 1;
        }
    } else {
        auto preview =
            tvq::render_collage_preview(collage, memory_canvas(), print.markers, std::nullopt,
                                        std::nullopt, tvq::collage_file_sources());
        if (!preview) {
            std::fprintf(stderr, "collage preview: %s\n", preview.error().c_str());
            return 1;
        }
    }
    auto status = tvq::read_file("/proc/self/status");
    if (!status) return 1;
    const size_t at = status->find("VmHWM:");
    if (at == std::string::npos) return 1;
    return tvq::write_file_atomic(report, status->substr(at + 6, 24)).ok() ? 0 : 1;
}

// The peak resident memory of `what` in a fresh process, in bytes; 0 when it failed.
uint64_t peak_memory_of(const std::string& what, const std::string& photo) {
    const std::string report =
        (fs::temp_directory_path() / ("tvq_bench_collage_rss_" + std::to_string(getpid())))
            .string();
    const std::string self = "/proc/self/exe";
    std::vector<std::string> argv = {self, "--memory", what, photo, report};
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, args.data(), environ) != 0) return 0;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return 0;
    auto text = tvq::read_file(report);
    fs::remove(report);
    if (!text) return 0;
    const size_t digit = text->find_first_of("0123456789");
    if (digit == std::string::npos) return 0;
    uint64_t kb = 0;
    std::from_chars(text->data() + digit, text->data() + text->size(), kb);
    return kb * 1024;
}

// A photo-like JPEG of w x h pixels: a strip of 1024 photo-like rows repeated down the picture.
bool write_large_photo(const fs::path& path, uint32_t w, uint32_t h) {
    tvq::RgbImage strip_source = tvq::bench::photo_like_image(w, 1024);
    tvq::JpegSettings settings = tvq::turbojpeg_settings(92);
    tvq::RgbImage whole = tvq::RgbImage::uninitialized(w, h);
    for (uint32_t y = 0; y < h; ++y) {
        std::memcpy(whole.row(y), strip_source.row(y % 1024), whole.stride());
    }
    auto jpeg = tvq::jpeg_encode_rows(whole, settings);
    if (!jpeg) return false;
    return tvq::write_file_atomic(path, std::string(jpeg->begin(), jpeg->end())).ok();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--memory")
        return memory_child(argv[2], argv[3], argv[4]);
    std::vector<std::string> photos(argv + 1, argv + argc);
    if (photos.empty()) {
        for (int i = 0; i < 4; ++i) {
            const fs::path p =
                fs::temp_directory_path() / ("tvq_bench_collage_" + std::to_string(i) + ".jpg");
            const auto bytes = tvq::bench::photo_like_jpeg(6000 + 8 * i, 4000);
            if (!tvq::write_file_atomic(p, std::string(bytes.begin(), bytes.end())).ok()) {
                std::fprintf(stderr, "cannot write %s\n", p.c_str());
                return 1;
            }
            photos.push_back(p.string());
        }
    }
    const fs::path large = fs::temp_directory_path() / "tvq_bench_collage_single.jpg";
    {
        const auto bytes = tvq::bench::photo_like_jpeg(7200, 4800);
        if (!tvq::write_file_atomic(large, std::string(bytes.begin(), bytes.end())).ok()) {
            std::fprintf(stderr, "cannot write %s\n", large.c_str());
            return 1;
        }
    }
    const tvq::bench::BenchPrint print = tvq::bench::bench_print();
    tvq::CanvasConfig canvas = print.canvas;
    canvas.width_mm = 600;
    canvas.height_mm = 400;
    const tvq::CollageConfig collage = two_by_two(photos);
    const tvq::CollageSourceOpener sources = tvq::collage_file_sources();

    // Preview against four scaled decodes (each file read and decoded at the scale that still
    // covers the preview's 1200-pixel source limit).
    auto preview = tvq::render_collage_preview(collage, canvas, print.markers, std::nullopt,
                                               std::nullopt, sources);
    if (!preview) {
        std::fprintf(stderr, "preview failed: %s\n", preview.error().c_str());
        return 1;
    }
    auto scaled_decode = [&](size_t i) {
        tjhandle dec = tjInitDecompress();
        auto file = tvq::read_file(collage.items[i].image_path.value(), tvq::kMaxImageFileBytes);
        const auto* data = reinterpret_cast<const unsigned char*>(file->data());
        int w = 0, h = 0, sub = 0, cs = 0;
        tjDecompressHeader3(dec, data, file->size(), &w, &h, &sub, &cs);
        const int d = tvq::jpeg_scale_denominator(uint32_t(std::max(w, h)), 1200);
        const int dw = (w + d - 1) / d, dh = (h + d - 1) / d;
        std::vector<uint8_t> decoded(size_t(dw) * dh * 3);
        tjDecompress2(dec, data, file->size(), decoded.data(), dw, dw * 3, dh, TJPF_RGB, 0);
        tjDestroy(dec);
    };
    const double decodes_ms = 1000 * median_of(kPreviewRuns, [&] {
                                  for (size_t i = 0; i < 4; ++i) scaled_decode(i);
                              });
    const double parallel_decodes_ms = 1000 * median_of(kPreviewRuns, [&] {
                                           std::vector<std::thread> threads;
                                           for (size_t i = 0; i < 4; ++i)
                                               threads.emplace_back(scaled_decode, i);
                                           for (auto& t : threads) t.join();
                                       });
    const double preview_ms =
        1000 * median_of(kPreviewRuns, [&] {
            (void)tvq::render_collage_preview(collage, canvas, print.markers, std::nullopt,
                                              std::nullopt, sources);
        });

    // Export against the single-canvas export of the same canvas size.
    const fs::path out = fs::temp_directory_path() / "tvq_bench_collage_out.jpg";
    tvq::CollageExportJob job;
    job.collage = collage;
    job.print.canvas = canvas;
    job.print.export_config = print.export_config;
    job.print.markers = print.markers;
    job.print.output = out.string();
    tvq::ExportJob single;
    single.image_path = large.string();
    single.print.output = (fs::temp_directory_path() / "tvq_bench_collage_single_out.jpg").string();
    single.print.canvas = canvas;
    single.print.export_config = print.export_config;
    single.print.markers = print.markers;
    single.print.label = tvq::default_edge_label_config();
    single.file_name = large.filename().string();

    tvq::ExportResult collage_result, single_result;
    const double collage_ms = 1000 * median_of(kExportRuns, [&] {
                                  auto r = tvq::export_collage_file(job);
                                  if (!r)
                                      std::fprintf(stderr, "collage: %s\n", r.error().c_str());
                                  else
                                      collage_result = r.value();
                              });
    const double single_ms =
        1000 * median_of(kExportRuns, [&] {
            auto r = tvq::export_canvas_file(single, nullptr, [](uint32_t, std::string_view) {});
            if (!r)
                std::fprintf(stderr, "single: %s\n", r.error().c_str());
            else
                single_result = r.value();
        });

    std::printf("collage of four %s, %s\n", fs::path(photos[0]).filename().c_str(),
                tvq::bench::machine_load().c_str());
    std::printf("preview (%u x %u px), median of %d runs\n", preview->output_width_px,
                preview->output_height_px, kPreviewRuns);
    std::printf("  four scaled decodes, one after the other: %s ms\n",
                fixed(decodes_ms, 1).c_str());
    std::printf("  four scaled decodes, side by side:        %s ms\n",
                fixed(parallel_decodes_ms, 1).c_str());
    std::printf("  prepare_collage_preview:                  %s ms\n",
                fixed(preview_ms, 1).c_str());
    std::printf(
        "  ratio %s to the decodes one after the other (goal: at most 1.5), %s side by side\n",
        fixed(preview_ms / decodes_ms, 2).c_str(),
        fixed(preview_ms / parallel_decodes_ms, 2).c_str());
    std::printf("export at 300 dpi, median of %d runs\n", kExportRuns);
    std::printf("  single canvas (%u x %u px): %s ms\n", single_result.width_px,
                single_result.height_px, fixed(single_ms, 1).c_str());
    std::printf("  2 x 2 collage (%u x %u px): %s ms\n", collage_result.width_px,
                collage_result.height_px, fixed(collage_ms, 1).c_str());
    std::printf("  ratio %s (goal: at most 1.5)\n", fixed(collage_ms / single_ms, 2).c_str());

    // Memory: four frames of one 24000 x 16000 photo.
    const fs::path huge = fs::temp_directory_path() / "tvq_bench_collage_384mp.jpg";
    if (!write_large_photo(huge, 24000, 16000)) {
        std::fprintf(stderr, "cannot write %s\n", huge.c_str());
        return 1;
    }
    const uint64_t export_peak = peak_memory_of("export", huge.string());
    const uint64_t preview_peak = peak_memory_of("preview", huge.string());
    fs::remove(huge);
    std::printf(
        "peak resident memory, four frames of one 24000 x 16000 JPEG on 300 x 200 mm at "
        "300 dpi (a fresh process each)\n");
    std::printf("  export:  %s MB (goal: at most 1000 MB)  %s\n",
                fixed(double(export_peak) / 1e6, 1).c_str(),
                export_peak > 0 && export_peak <= 1000'000'000 ? "met" : "NOT met");
    std::printf("  preview: %s MB (goal: at most 600 MB)   %s\n",
                fixed(double(preview_peak) / 1e6, 1).c_str(),
                preview_peak > 0 && preview_peak <= 600'000'000 ? "met" : "NOT met");
    return 0;
}

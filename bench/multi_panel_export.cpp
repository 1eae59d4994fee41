// The multi-panel export: three panels rendered in parallel against the slowest of them
// exported alone, and the memory the export takes against what its scheduler reserved.
//
//   bench_multi_panel_export [photo.jpg]
//
// The job: three 400 x 400 mm panels in a row with the print settings of bench_export (frame
// depth 40 mm, overlap 3 mm, back margin 20 mm, mirror wrap, markers, 300 dpi, JPEG quality 95),
// the edge label and the panel diagram. Without
// a photo a photo-like 14400 x 4800 JPEG is made, so that every panel prints at the full 300 dpi.
//   three    export_panels of the three panels (one decode of the source, panels in parallel)
//   alone    export_panels of each panel on its own (its own decode of the source)
//   memory   the growth of the process's peak resident memory during the three-panel export,
//            against the decoded source (and its file, when held whole) plus the three panels'
//            planned peaks

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"
#include "codecs/image_decode.h"
#include "commands/multi_panel/panel_export.h"
#include "processing/multi_panel.h"
#include "utils/atomic_file.h"
#include "utils/memory_budget.h"

namespace {

using tvq::bench::best_of;
using tvq::bench::fixed;
namespace fs = std::filesystem;

constexpr int kRuns = 5;

tvq::MultiPanelExportJob bench_job(const fs::path& source, const fs::path& out, uint32_t width,
                                   uint32_t height) {
    tvq::MultiPanelExportJob job;
    job.image_path = source.string();
    job.print.output = out.string();
    for (uint32_t i = 0; i < 3; ++i) job.config.panels.push_back({i, 400, 400});
    job.config.layout = {tvq::PanelLayout::Kind::Horizontal, 0};
    job.rects = tvq::arrange_panels(job.config, width, height, false, 0).rects;
    const tvq::bench::BenchPrint print = tvq::bench::bench_print();
    job.print.canvas = print.canvas;
    job.print.export_config = print.export_config;
    job.print.markers = print.markers;
    job.print.label = tvq::default_edge_label_config();
    job.print.label.enabled = true;
    job.print.label.fields.push_back(tvq::EdgeLabelField::PanelDiagram);
    return job;
}

// One panel of the job, as the only one.
tvq::MultiPanelExportJob alone(tvq::MultiPanelExportJob job, size_t i) {
    job.config.panels = {job.config.panels[i]};
    job.rects = {job.rects[i]};
    return job;
}

bool export_once(const tvq::MultiPanelExportJob& job) {
    auto outcome = tvq::export_panels(job, nullptr, nullptr);
    if (!outcome) {
        std::fprintf(stderr, "export failed: %s\n", outcome.error().c_str());
        return false;
    }
    return true;
}

// A value of /proc/self/status in bytes ("VmHWM", "VmRSS").
uint64_t status_bytes(const char* key) {
    auto status = tvq::read_file("/proc/self/status");
    if (!status) return 0;
    const size_t at = status->find(std::string(key) + ":");
    if (at == std::string::npos) return 0;
    return std::strtoull(status->c_str() + at + std::string(key).size() + 1, nullptr, 10) * 1024;
}

// Resets the kernel's high-water mark of the resident memory to the current size.
bool reset_peak_memory() {
    FILE* f = std::fopen("/proc/self/clear_refs", "w");
    if (!f) return false;
    const bool written = std::fputs("5", f) >= 0;
    return std::fclose(f) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path work =
        fs::temp_directory_path() / ("tvq-bench-multi-panel-" + std::to_string(getpid()));
    fs::create_directories(work / "out");
    fs::path source = argc > 1 ? fs::path(argv[1]) : work / "photo_69mp.jpg";
    if (argc <= 1) {
        const auto bytes = tvq::bench::photo_like_jpeg(14400, 4800);
        if (!tvq::write_file_atomic(source, std::string(bytes.begin(), bytes.end())).ok()) {
            std::fprintf(stderr, "cannot write %s\n", source.c_str());
            return 1;
        }
    }
    auto size = tvq::read_image_size(source.string(), std::nullopt);
    if (!size) {
        std::fprintf(stderr, "%s: %s\n", source.c_str(), size.error().c_str());
        return 1;
    }
    const tvq::MultiPanelExportJob job = bench_job(source, work / "out", size->width, size->height);
    auto planned = tvq::plan_panels(job, size->width, size->height);
    if (!planned) {
        std::fprintf(stderr, "%s\n", planned.error().c_str());
        return 1;
    }
    const auto& plans = planned.value();
    const tvq::ExportGeometry& g = plans[0].geometry;
    std::printf("source %u x %u, three panels of %u x %u px at %u dpi, best of %d runs\n\n",
                size->width, size->height, g.canvas_width, g.canvas_height, g.dpi, kRuns);

    // The memory of one three-panel run: the peak is reset just before it.
    const uint64_t before = status_bytes("VmRSS");
    const bool reset = reset_peak_memory();
    export_once(job);
    const uint64_t peak = status_bytes("VmHWM");

    // Runs alternate between the single panels and the three, so load from elsewhere on the
    // machine weighs on both alike; the best of each counts.
    double best_alone[3] = {1e300, 1e300, 1e300};
    double t_three = 1e300;
    for (int run = 0; run < kRuns; ++run) {
        for (size_t i = 0; i < 3; ++i) {
            best_alone[i] =
                std::min(best_alone[i], best_of(1, [&] { export_once(alone(job, i)); }));
        }
        t_three = std::min(t_three, best_of(1, [&] { export_once(job); }));
    }
    double slowest = 0;
    for (size_t i = 0; i < 3; ++i) {
        slowest = std::max(slowest, best_alone[i]);
        std::printf("  panel %zu alone                 %9s ms\n", i + 1,
                    fixed(best_alone[i] * 1000, 1).c_str());
    }
    std::printf(
        "  three panels                  %9s ms   %sx the slowest panel alone   (goal at "
        "most 1.30x)\n",
        fixed(t_three * 1000, 1).c_str(), fixed(t_three / slowest, 2).c_str());

    // The source is decoded before the panels start (its file held whole only when it is
    // decoded in bands); the panels then reserve their own peaks beside the decoded source.
    const bool held_whole = tvq::read_source_file(source.string()).whole;
    uint64_t planned_bytes =
        (held_whole ? fs::file_size(source) : 0) + uint64_t(size->width) * size->height * 3;
    for (const tvq::PanelPlan& plan : plans) planned_bytes += plan.peak_bytes;
    if (reset && peak > before) {
        std::printf(
            "  peak memory of the export     %9s MB   %sx the scheduler's reservation of "
            "%s MB (the source %s, three panels; %s MB available)   (goal at most 1.00x)\n",
            fixed((peak - before) / 1e6, 1).c_str(),
            fixed(double(peak - before) / double(planned_bytes), 2).c_str(),
            fixed(planned_bytes / 1e6, 1).c_str(),
            held_whole ? "file and its decoded pixels" : "decoded as it is read",
            fixed(tvq::available_memory_bytes() / 1e6, 0).c_str());
    } else {
        std::printf("  peak memory: the peak could not be reset (/proc/self/clear_refs)\n");
    }
    fs::remove_all(work);
    return 0;
}

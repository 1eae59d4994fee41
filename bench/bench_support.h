#pragma once

// What the benchmarks share: a photo-like test image, timing a run several times, and numbers
// as fixed-point text (through std::to_chars, so the locale never changes the decimal point).

#include <turbojpeg.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "records/canvas_config.h"
#include "records/export_config.h"
#include "records/marker_config.h"
#include "utils/image.h"

namespace tvq::bench {

// Smooth gradients, texture and fine noise, so the codecs work as on a photograph.
inline RgbImage photo_like_image(uint32_t w, uint32_t h) {
    RgbImage img = RgbImage::uninitialized(w, h);
    uint32_t state = 7;
    for (uint32_t y = 0; y < h; ++y) {
        uint8_t* p = img.row(y);
        for (uint32_t x = 0; x < w; ++x, p += 3) {
            state = state * 1664525u + 1013904223u;
            const int noise = int(state >> 28) - 8;
            const int texture = int((uint64_t(x) * x / 97 + y * 3 / 11) % 23);
            p[0] = uint8_t(std::clamp(int(uint64_t(x) * 255 / w) + noise + texture, 0, 255));
            p[1] = uint8_t(std::clamp(int(uint64_t(y) * 255 / h) + noise - texture, 0, 255));
            p[2] = uint8_t(std::clamp(96 + int((x + y) % 301) / 3 + noise, 0, 255));
        }
    }
    return img;
}

// The photo-like image as a 4:2:0 JPEG of quality 92.
inline std::vector<uint8_t> photo_like_jpeg(uint32_t w, uint32_t h) {
    const RgbImage rgb = photo_like_image(w, h);
    tjhandle tj = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    tjCompress2(tj, rgb.samples.data(), int(w), int(w * 3), int(h), TJPF_RGB, &out, &size,
                TJSAMP_420, 92, 0);
    std::vector<uint8_t> bytes(out, out + size);
    tjFree(out);
    tjDestroy(tj);
    return bytes;
}

// The print settings of the export benchmarks: frame depth 40 mm, overlap 3 mm, back margin
// 20 mm, mirror wrap, 300 dpi, JPEG quality 95, with cut, fold and staple marks (every 50 mm),
// hanging points and the print-direction marker. The face's size is each benchmark's own.
struct BenchPrint {
    CanvasConfig canvas;
    ExportConfig export_config;
    MarkerConfig markers;
};

inline BenchPrint bench_print() {
    BenchPrint p;
    p.canvas.frame_depth_mm = 40;
    p.canvas.overlap_mm = 3;
    p.canvas.back_margin_mm = 20;
    p.canvas.wrap_method = WrapMethod::mirror();
    p.canvas.output_dpi = 300;
    p.export_config.format = ExportFormat::Jpeg;
    p.export_config.jpeg_quality = 95;
    p.export_config.include_markers = true;
    p.markers.show_cut_lines = true;
    p.markers.show_fold_lines = true;
    p.markers.show_staple_marks = true;
    p.markers.staple_spacing_mm = 50;
    p.markers.line_color = {91, 156, 245};
    p.markers.line_width = 0.2;
    p.markers.show_hanging_points = true;
    p.markers.show_print_direction = true;
    return p;
}

// The shortest of `runs` runs, in seconds.
inline double best_of(int runs, const std::function<void()>& run) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        run();
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

// The median of `runs` runs, in seconds: steadier than the best on a machine others share.
inline double median_of(int runs, const std::function<void()>& run) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        run();
        times.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(times.begin(), times.end());
    return times.empty() ? 0.0 : times[times.size() / 2];
}

// "load 3.12 2.80 1.95 on 15 processors": how busy the machine was, for the report.
inline std::string machine_load() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return "load " + one + " " + five + " " + fifteen + " on " +
           std::to_string(std::thread::hardware_concurrency()) + " processors";
}

// `v` with `decimals` digits after the point; "?" when it does not fit.
inline std::string fixed(double v, int decimals) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    return ec == std::errc() ? std::string(buf, end) : std::string("?");
}

}  // namespace tvq::bench

// The canvas preview against its codec floor, on a 24-megapixel JPEG: prepare_canvas's
// render (600 x 400 mm, 40 mm frame, mirror wrap, markers and edge label) beside the scaled
// TurboJPEG decode of the source plus the JPEG encode of a preview of the same size, the two
// steps no preview can skip.
//
//   bench_canvas_prepare [photo.jpg] [--write preview.jpg]
//   (default source: a generated 6000 x 4000 photo-like JPEG)

#include <turbojpeg.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "bench_support.h"
#include "commands/canvas_prepare.h"
#include "utils/atomic_file.h"
#include "utils/base64.h"

namespace {

using tvq::bench::best_of;
using tvq::bench::fixed;
namespace fs = std::filesystem;
constexpr int kRuns = 7;

}  // namespace

int main(int argc, char** argv) {
    std::string source;
    std::string write_to;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--write" && i + 1 < argc) {
            write_to = argv[++i];
        } else {
            source = a;
        }
    }
    const fs::path generated = fs::temp_directory_path() / "tvq_bench_canvas_prepare.jpg";
    if (source.empty()) {
        const auto bytes = tvq::bench::photo_like_jpeg(6000, 4000);
        if (!tvq::write_file_atomic(generated, std::string(bytes.begin(), bytes.end())).ok()) {
            std::fprintf(stderr, "cannot write %s\n", generated.c_str());
            return 1;
        }
        source = generated.string();
    }
    auto file = tvq::read_file(source);
    if (!file) {
        std::fprintf(stderr, "%s\n", file.error().c_str());
        return 1;
    }
    const auto* data = reinterpret_cast<const unsigned char*>(file->data());

    tvq::CanvasPreviewRequest request;
    request.image_path = source;
    request.config = {600, 400, 40, 3, 25, tvq::WrapMethod::mirror(), 300};
    request.markers = tvq::default_preview_marker_config();
    request.markers.show_image_border = true;
    request.label = tvq::default_edge_label_config();
    request.label.enabled = true;
    request.file_name = fs::path(source).filename().string();

    auto preview = tvq::render_canvas_preview(request);
    if (!preview) {
        std::fprintf(stderr, "%s\n", preview.error().c_str());
        return 1;
    }
    const std::string_view url = preview->preview_data_url;
    const auto jpeg = tvq::base64_decode(url.substr(url.find(',') + 1));
    tjhandle dec = tjInitDecompress();
    int pw = 0, ph = 0, sub = 0, cs = 0;
    tjDecompressHeader3(dec, jpeg->data(), jpeg->size(), &pw, &ph, &sub, &cs);
    if (!write_to.empty()) {
        (void)tvq::write_file_atomic(write_to, std::string(jpeg->begin(), jpeg->end()));
    }

    // The floor: the same scaled decode the preview uses (1/4 of 6000 x 4000) and one encode
    // of a picture of the preview's size at quality 80.
    int sw = 0, sh = 0;
    tjDecompressHeader3(dec, data, file->size(), &sw, &sh, &sub, &cs);
    const int long_edge = std::max(sw, sh);
    const int denominator = long_edge + 7 >= 8000   ? 8
                            : long_edge + 3 >= 4000 ? 4
                            : long_edge + 1 >= 2000 ? 2
                                                    : 1;
    const int dw = (sw + denominator - 1) / denominator, dh = (sh + denominator - 1) / denominator;
    std::vector<uint8_t> decoded(size_t(dw) * dh * 3);
    std::vector<uint8_t> sheet(size_t(pw) * ph * 3, 200);
    tjhandle enc = tjInitCompress();
    const double floor_ms =
        1000 * best_of(kRuns, [&] {
            tjDecompress2(dec, data, file->size(), decoded.data(), dw, dw * 3, dh, TJPF_RGB, 0);
            unsigned char* out = nullptr;
            unsigned long size = 0;
            tjCompress2(enc, sheet.data(), pw, pw * 3, ph, TJPF_RGB, &out, &size, TJSAMP_420, 80,
                        0);
            tjFree(out);
        });
    tjDestroy(enc);
    tjDestroy(dec);
    const double ours_ms =
        1000 * best_of(kRuns, [&] { (void)tvq::render_canvas_preview(request); });

    std::printf("source %d x %d, preview %d x %d, best of %d runs\n", sw, sh, pw, ph, kRuns);
    std::printf("  floor (scaled decode 1/%d + preview encode): %s ms\n", denominator,
                fixed(floor_ms, 1).c_str());
    std::printf("  prepare_canvas render:                       %s ms\n",
                fixed(ours_ms, 1).c_str());
    std::printf("  ratio %s (goal: at most 1.5)\n", fixed(ours_ms / floor_ms, 2).c_str());
    return 0;
}

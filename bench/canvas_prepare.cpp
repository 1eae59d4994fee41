// The print view's renders against their codec floors, on a 24-megapixel JPEG (600 x 400 mm,
// 40 mm frame, mirror wrap, markers and edge label), each beside the two steps no render of its
// size can skip: the scaled TurboJPEG decode of what it reads and the JPEG encode of a picture of
// its size.
//   - the print view's refresh as the page asks for it (from the page's source preview),
//   - the same render read from the file,
//   - the loupe's sharper render (the whole source, the long edge the page asks for).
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
#include "commands/image_load/previews.h"
#include "utils/atomic_file.h"
#include "utils/base64.h"

namespace {

using tvq::bench::best_of;
using tvq::bench::fixed;
namespace fs = std::filesystem;
constexpr int kRuns = 7;

std::vector<uint8_t> jpeg_of(std::string_view data_url) {
    const auto bytes = tvq::base64_decode(data_url.substr(data_url.find(',') + 1));
    return bytes ? *bytes : std::vector<uint8_t>{};
}

struct Size {
    int w = 0, h = 0;
};

Size jpeg_size(tjhandle dec, const std::vector<uint8_t>& jpeg) {
    Size s;
    int sub = 0, cs = 0;
    tjDecompressHeader3(dec, jpeg.data(), jpeg.size(), &s.w, &s.h, &sub, &cs);
    return s;
}

// The floor of a render that reads `input` and writes a picture of `out`: the decode at
// 1/denominator and one encode at quality 80, best of the runs, in milliseconds.
double floor_ms(const std::vector<uint8_t>& input, int denominator, Size out) {
    tjhandle dec = tjInitDecompress();
    const Size in = jpeg_size(dec, input);
    const int dw = (in.w + denominator - 1) / denominator,
              dh = (in.h + denominator - 1) / denominator;
    std::vector<uint8_t> decoded(size_t(dw) * dh * 3);
    std::vector<uint8_t> sheet(size_t(out.w) * out.h * 3, 200);
    tjhandle enc = tjInitCompress();
    const double ms = 1000 * best_of(kRuns, [&] {
                          tjDecompress2(dec, input.data(), input.size(), decoded.data(), dw, dw * 3,
                                        dh, TJPF_RGB, 0);
                          unsigned char* jpeg = nullptr;
                          unsigned long size = 0;
                          tjCompress2(enc, sheet.data(), out.w, out.w * 3, out.h, TJPF_RGB, &jpeg,
                                      &size, TJSAMP_420, 80, 0);
                          tjFree(jpeg);
                      });
    tjDestroy(enc);
    tjDestroy(dec);
    return ms;
}

// Times the render, prints it beside its floor; false when the render fails.
bool report(const char* what, const tvq::CanvasPreviewRequest& request,
            const std::vector<uint8_t>& input, int denominator, const std::string& write_to) {
    auto preview = tvq::render_canvas_preview(request);
    if (!preview) {
        std::fprintf(stderr, "%s: %s\n", what, preview.error().c_str());
        return false;
    }
    const auto jpeg = jpeg_of(preview->preview_data_url);
    tjhandle dec = tjInitDecompress();
    const Size out = jpeg_size(dec, jpeg);
    tjDestroy(dec);
    if (!write_to.empty())
        (void)tvq::write_file_atomic(write_to, std::string(jpeg.begin(), jpeg.end()));

    const double floor = floor_ms(input, denominator, out);
    const double ours = 1000 * best_of(kRuns, [&] { (void)tvq::render_canvas_preview(request); });
    std::printf("%s: preview %d x %d\n", what, out.w, out.h);
    std::printf("  floor (decode 1/%d + preview encode): %s ms\n", denominator,
                fixed(floor, 1).c_str());
    std::printf("  prepare_canvas render:               %s ms\n", fixed(ours, 1).c_str());
    std::printf("  ratio %s (goal: at most 1.5)\n", fixed(ours / floor, 2).c_str());
    return true;
}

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
    const std::vector<uint8_t> photo(file->begin(), file->end());
    tjhandle dec = tjInitDecompress();
    const Size full = jpeg_size(dec, photo);
    tjDestroy(dec);
    const uint32_t long_edge = uint32_t(std::max(full.w, full.h));
    std::printf("source %d x %d, best of %d runs each\n", full.w, full.h, kRuns);

    tvq::CanvasPreviewRequest request;
    request.image_path = source;
    request.config = {600, 400, 40, 3, 25, tvq::WrapMethod::mirror(), 300};
    request.markers = tvq::default_preview_marker_config();
    request.markers.show_image_border = true;
    request.label = tvq::default_edge_label_config();
    request.label.enabled = true;
    request.file_name = fs::path(source).filename().string();

    // The page sends the source preview it shows, with the source's own size.
    auto source_preview = tvq::make_source_preview(source);
    if (!source_preview) {
        std::fprintf(stderr, "source preview: %s\n", source_preview.error().c_str());
        return 1;
    }
    tvq::CanvasPreviewRequest page = request;
    page.source_preview = *source_preview;
    page.orig_width = uint32_t(full.w);
    page.orig_height = uint32_t(full.h);
    bool ok = report("print view refresh (from the page's source preview)", page,
                     jpeg_of(*source_preview), 1, write_to);

    ok = report("print view refresh (from the file)", request, photo,
                tvq::jpeg_scale_denominator(long_edge, tvq::kSourcePreviewEdge), "") &&
         ok;

    // The loupe asks for the whole source at the print's long edge, within 2500..6000 px.
    const tvq::PreviewResult nominal = tvq::nominal_preview_sizes(request.config);
    const uint32_t loupe_edge =
        std::clamp(std::max(nominal.output_width_px, nominal.output_height_px), 2500u, 6000u);
    tvq::CanvasPreviewRequest loupe = page;
    loupe.full_source = true;
    loupe.long_edge = loupe_edge;
    ok = report("loupe's sharper render", loupe, photo,
                tvq::jpeg_scale_denominator(long_edge, loupe_edge), "") &&
         ok;
    return ok ? 0 : 1;
}

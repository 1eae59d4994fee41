// Image input against the codec floor, on a 24-megapixel JPEG: the Lanczos3 resize to a
// print size and the thumbnail command, each beside one full-size TurboJPEG decode of the
// source.
//
//   bench_image_input [photo.jpg]   (default: a generated 6000 x 4000 photo-like JPEG;
//                                    bench/make_photo_jpeg.sh makes a more photo-like one)

#include <turbojpeg.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "codecs/image_decode.h"
#include "codecs/jpeg_load.h"
#include "commands/image_load/previews.h"
#include "processing/resize.h"
#include "utils/atomic_file.h"

namespace {

using tvq::bench::best_of;
using tvq::bench::fixed;
namespace fs = std::filesystem;

constexpr uint32_t kWidth = 6000, kHeight = 4000;
constexpr uint32_t kPrintWidth = 7087, kPrintHeight = 4724;  // 60 x 40 cm at 300 dpi
constexpr int kRuns = 5;

std::vector<uint8_t> encode(const tvq::RgbImage& img) {
    tjhandle tj = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // With `out` null and `size` 0, TurboJPEG allocates the output itself, so it must be released
    // with tjFree after the bytes are copied out. The pitch of width * 3 relies on rows packed
    // without padding.
    tjCompress2(tj, img.samples.data(), int(img.width), int(img.width * 3), int(img.height),
                TJPF_RGB, &out, &size, TJSAMP_420, 92, 0);
    std::vector<uint8_t> bytes(out, out + size);
    tjFree(out);
    tjDestroy(tj);
    return bytes;
}

// Both times are in seconds: 0.05 against a floor of 0.1 prints 50.0 ms and 0.500x. The goal is
// only printed, never compared with the result.
void row(const char* name, double seconds, double floor, const char* goal) {
    std::printf("  %-44s %9s ms   %6sx of the decode   (goal %s)\n", name,
                fixed(seconds * 1000, 1).c_str(), fixed(seconds / floor, 3).c_str(), goal);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<uint8_t> jpeg;
    fs::path path;
    if (argc > 1) {
        path = argv[1];
        auto bytes = tvq::read_file(path);
        if (!bytes) {
            std::fprintf(stderr, "%s: %s\n", argv[1], bytes.error().c_str());
            return 1;
        }
        jpeg.assign(bytes->begin(), bytes->end());
    } else {
        jpeg = encode(tvq::bench::photo_like_image(kWidth, kHeight));
        // The generated photo also has to exist on disk, because the thumbnail step at the end
        // takes a path while the other steps work on the bytes in memory.
        path = fs::temp_directory_path() / "tvq_bench_photo.jpg";
        if (!tvq::write_file_atomic(path,
                                    {reinterpret_cast<const char*>(jpeg.data()), jpeg.size()})) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    auto header = tvq::jpeg_load_header(jpeg);
    if (!header) {
        std::fprintf(stderr, "not a JPEG: %s\n", header.error().c_str());
        return 1;
    }
    std::printf("source %u x %u JPEG (%s MB), best of %d runs\n", header->width, header->height,
                fixed(double(jpeg.size()) / 1e6, 2).c_str(), kRuns);

    // The floor: one full-size TurboJPEG decode into an RGB buffer.
    std::vector<uint8_t> rgb(size_t(header->width) * header->height * 3);
    // The buffer is allocated before the timing starts, but creating and destroying the handle is
    // part of each run. A pitch of 0 means tightly packed rows.
    const double decode = best_of(kRuns, [&] {
        tjhandle tj = tjInitDecompress();
        tjDecompress2(tj, jpeg.data(), static_cast<unsigned long>(jpeg.size()), rgb.data(),
                      int(header->width), 0, int(header->height), TJPF_RGB, 0);
        tjDestroy(tj);
    });
    std::printf("  %-44s %9s ms\n", "TurboJPEG full-size decode (floor)",
                fixed(decode * 1000, 1).c_str());

    // Loading and converting to RGB stay outside the timing, so the resize figure covers
    // resampling alone. `source` is moved from here and must not be used afterwards.
    auto source = tvq::jpeg_load(jpeg);
    if (!source) return 1;
    const tvq::RgbImage src = tvq::to_rgb(std::move(source.value()));
    const double resize =
        best_of(kRuns, [&] { (void)tvq::resize_exact(src, kPrintWidth, kPrintHeight); });
    row("resize_exact to 7087 x 4724 (Lanczos3)", resize, decode, "<= 0.5x");
    // This starts from the path, so whatever file reading it does counts here, unlike in the
    // floor.
    const double thumbnail =
        best_of(kRuns, [&] { (void)tvq::make_thumbnail_and_preview(path.string()); });
    row("generate_thumbnail (1000 px preview + 200 px)", thumbnail, decode, "<= 1.0x");
    return 0;
}

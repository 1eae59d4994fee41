// Print-file writers on a 63-megapixel canvas: our JPEG writer against a plain tjCompress2 of
// the same pixels, and the LZW TIFF against an uncompressed one.
//
//   bench_writers [output folder]   (default: the system's temporary folder)

#include <turbojpeg.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "bench_support.h"
#include "codecs/jpeg_save.h"
#include "codecs/pdf_save.h"
#include "codecs/source_profile.h"
#include "codecs/tiff_save.h"

namespace {

using tvq::bench::best_of;
using tvq::bench::fixed;
namespace fs = std::filesystem;

constexpr uint32_t kWidth = 9720, kHeight = 6480;  // 62.99 MP: 60 × 40 cm plus wrap at 360 dpi
constexpr int kRuns = 3;
constexpr uint8_t kQuality = 95;

void row(const char* name, double seconds, uint64_t bytes, double baseline) {
    std::printf("  %-34s %9s ms %10s MB   %6sx\n", name, fixed(seconds * 1000, 1).c_str(),
                fixed(double(bytes) / 1e6, 2).c_str(), fixed(seconds / baseline, 3).c_str());
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path out_dir = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path();
    std::printf("canvas %u x %u (%s MP), best of %d runs\n", kWidth, kHeight,
                fixed(kWidth * double(kHeight) / 1e6, 2).c_str(), kRuns);
    const tvq::RgbImage img = tvq::bench::photo_like_image(kWidth, kHeight);
    const auto profile = tvq::builtin_srgb_profile();

    // JPEG: the floor is one tjCompress2 into TurboJPEG's own buffer.
    unsigned long floor_size = 0;
    tjhandle tj = tjInitCompress();
    const double floor = best_of(kRuns, [&] {
        unsigned char* buf = nullptr;
        if (tjCompress2(tj, img.samples.data(), int(kWidth), int(kWidth * 3), int(kHeight),
                        TJPF_RGB, &buf, &floor_size, TJSAMP_420, kQuality, 0) != 0) {
            std::fprintf(stderr, "tjCompress2: %s\n", tjGetErrorStr2(tj));
            std::exit(1);
        }
        tjFree(buf);
    });
    tjDestroy(tj);
    size_t ours_size = 0;
    const double ours = best_of(kRuns, [&] {
        auto jpeg = tvq::jpeg_save_buffer(img, kQuality, 360, profile);
        if (!jpeg) std::exit(1);
        ours_size = jpeg->size();
    });
    std::printf("JPEG quality %u, 4:2:0\n", kQuality);
    row("tjCompress2 (floor)", floor, floor_size, floor);
    row("jpeg_save_buffer (bands, density, profile)", ours, ours_size, floor);
    std::printf("  within 1.1x of the floor: %s\n", ours <= 1.1 * floor ? "yes" : "NO");

    // TIFF: LZW with differencing against the same canvas uncompressed, both written to disk.
    const fs::path plain_path = out_dir / "bench_writers_plain.tif";
    const fs::path lzw_path = out_dir / "bench_writers_lzw.tif";
    auto write = [&](const fs::path& path, bool compress) {
        auto r = tvq::tiff_save(path, img, 360, profile, compress);
        if (!r) {
            std::fprintf(stderr, "%s\n", r.error().c_str());
            std::exit(1);
        }
    };
    const double plain = best_of(kRuns, [&] { write(plain_path, false); });
    const double lzw = best_of(kRuns, [&] { write(lzw_path, true); });
    std::printf("TIFF into %s\n", out_dir.c_str());
    row("uncompressed", plain, fs::file_size(plain_path), plain);
    row("LZW + horizontal predictor", lzw, fs::file_size(lzw_path), plain);
    std::printf(
        "  LZW size: %s of uncompressed\n",
        fixed(double(fs::file_size(lzw_path)) / double(fs::file_size(plain_path)), 3).c_str());
    fs::remove(plain_path);
    fs::remove(lzw_path);

    // PDF: baseline JPEG at quality 95 plus the document, against the floor above.
    const fs::path pdf_path = out_dir / "bench_writers.pdf";
    const double pdf = best_of(kRuns, [&] {
        if (!tvq::pdf_save(pdf_path, img, tvq::pdf_page_size(600, 400, 40, 25, false))) {
            std::exit(1);
        }
    });
    std::printf("PDF (codec's baseline encoder, quality 95)\n");
    row("pdf_save", pdf, fs::file_size(pdf_path), floor);
    fs::remove(pdf_path);
    return 0;
}

// The JPEG band coder against the single-thread codec: encoding the benchmark job's print
// canvas (7616 x 5663) in bands against one tjCompress2 of the same pixels, and decoding a
// 24-megapixel JPEG with a restart marker every MCU row in bands against one tjDecompress2,
// at full and half scale. Each result is checked pixel for pixel against the serial codec.
//
//   bench_jpeg_bands

#include <turbojpeg.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.h"
#include "codecs/image_decode.h"
#include "codecs/jpeg_load.h"
#include "codecs/jpeg_save.h"

namespace {

using tvq::bench::fixed;
using tvq::bench::median_of;

constexpr int kRuns = 7;
constexpr int kQuality = 95;

void row(const char* name, double seconds, double floor, const std::string& note) {
    std::printf("  %-40s %9s ms   %6sx the floor   %s\n", name, fixed(seconds * 1000, 1).c_str(),
                fixed(seconds / floor, 3).c_str(), note.c_str());
}

// `w` and `h` are the wanted output size: when they are smaller than the JPEG's own, TurboJPEG
// picks a scale that fits within them. The result has packed rows of w * 3 bytes.
std::vector<uint8_t> tj_decode(tjhandle tj, const std::vector<uint8_t>& jpeg, int w, int h) {
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    tjDecompress2(tj, jpeg.data(), static_cast<unsigned long>(jpeg.size()), rgb.data(), w, w * 3, h,
                  TJPF_RGB, 0);
    return rgb;
}

}  // namespace

int main() {
    std::printf("%s, median of %d runs\n", tvq::bench::machine_load().c_str(), kRuns);
    // Both handles are made once and shared by every serial call below, so their setup is not part
    // of any timing.
    tjhandle tjc = tjInitCompress(), tjd = tjInitDecompress();

    // Encode.
    const tvq::RgbImage canvas = tvq::bench::photo_like_image(7616, 5663);
    unsigned long floor_size = 0;
    // `out` starts null in each run, so every run pays for TurboJPEG's allocation of the output.
    const double floor = median_of(kRuns, [&] {
        unsigned char* out = nullptr;
        tjCompress2(tjc, canvas.samples.data(), int(canvas.width), int(canvas.stride()),
                    int(canvas.height), TJPF_RGB, &out, &floor_size, TJSAMP_420, kQuality, 0);
        tjFree(out);
    });
    std::vector<uint8_t> banded;
    size_t bands = 0;
    // Joining is timed too, because tjCompress2 also ends with one contiguous file. `bands` and
    // `banded` keep the last run's result for the pixel check and the report.
    const double ours = median_of(kRuns, [&] {
        auto encoded = tvq::jpeg_encode_bands(canvas, tvq::turbojpeg_settings(kQuality));
        if (!encoded) std::exit(1);
        bands = encoded->bands.size();
        banded = encoded->joined();
    });
    // The timed runs freed their output, so one more untimed encode supplies the serial file to
    // compare with.
    unsigned char* serial = nullptr;
    tjCompress2(tjc, canvas.samples.data(), int(canvas.width), int(canvas.stride()),
                int(canvas.height), TJPF_RGB, &serial, &floor_size, TJSAMP_420, kQuality, 0);
    const std::vector<uint8_t> serial_bytes(serial, serial + floor_size);
    tjFree(serial);
    // Pixels are compared rather than file bytes, since the banded file carries restart markers
    // that the serial one lacks. Both go through the same decoder, so a difference can only come
    // from the encoding.
    const bool same =
        tj_decode(tjd, banded, 7616, 5663) == tj_decode(tjd, serial_bytes, 7616, 5663);
    std::printf("encode %u x %u at quality %d, 4:2:0\n", canvas.width, canvas.height, kQuality);
    row("tjCompress2, one thread (floor)", floor, floor,
        fixed(double(floor_size) / 1e6, 2) + " MB");
    row("jpeg_encode_bands + join", ours, floor,
        std::to_string(bands) + " bands, " + fixed(double(banded.size()) / 1e6, 2) + " MB, " +
            (same ? "same pixels" : "PIXELS DIFFER"));

    // Decode: a 24-MP photo with a restart marker before every MCU row, as many cameras write.
    const tvq::RgbImage photo = tvq::bench::photo_like_image(6000, 4000);
    // The band encoder makes the source because it writes the restart markers this part needs; a
    // plain tjCompress2 call as above would write none.
    auto source = tvq::jpeg_encode_bands(photo, tvq::turbojpeg_settings(92));
    if (!source) return 1;
    const std::vector<uint8_t> jpeg = source->joined();
    std::printf("decode 6000 x 4000 with restart markers (%s MB)\n",
                fixed(double(jpeg.size()) / 1e6, 2).c_str());
    for (int d : {1, 2}) {
        // Division rounds up, as TurboJPEG does for scaled sizes: d = 2 gives 3000 x 2000, and an
        // odd width of 6001 would give 3001.
        const int w = (6000 + d - 1) / d, h = (4000 + d - 1) / d;
        std::vector<uint8_t> rgb(size_t(w) * h * 3);
        // Asking for w x h makes the decoder itself scale down at d = 2. `rgb` keeps the last
        // run's pixels as the reference for the check below.
        const double serial_decode = median_of(kRuns, [&] {
            tjDecompress2(tjd, jpeg.data(), static_cast<unsigned long>(jpeg.size()), rgb.data(), w,
                          w * 3, h, TJPF_RGB, 0);
        });
        std::vector<uint8_t> ours_rgb;
        // The copy into `ours_rgb` is inside the timing and so counts towards the banded figure.
        const double banded_decode = median_of(kRuns, [&] {
            auto img = tvq::jpeg_load(jpeg, d);
            if (!img) std::exit(1);
            ours_rgb.assign(img->samples.begin(), img->samples.end());
        });
        const std::string scale = "1/" + std::to_string(d);
        std::printf("  scale %s\n", scale.c_str());
        row("tjDecompress2, one thread (floor)", serial_decode, serial_decode, "");
        // Vector equality compares lengths first, so an image of another size is also reported as
        // differing.
        row("jpeg_load (bands)", banded_decode, serial_decode,
            ours_rgb == rgb ? "same pixels" : "PIXELS DIFFER");
    }
    tjDestroy(tjc);
    tjDestroy(tjd);
    // The load is printed at both ends so that a run disturbed by other work on the machine can be
    // recognised.
    std::printf("%s at the end\n", tvq::bench::machine_load().c_str());
    return 0;
}

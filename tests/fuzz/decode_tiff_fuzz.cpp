// The TIFF decoder: size, the whole decode (direct and RGBA paths, strips and
// tiles) and the embedded thumbnail the film strip uses; libtiff reads from a file.

#include <cstddef>
#include <cstdint>

#include "codecs/image_decode.h"
#include "commands/image_load/previews.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    const std::string path = tvq::fuzz::scratch_file(bytes, "tif");
    (void)tvq::read_image_size(path, tvq::ImageFormat::Tiff);
    if (auto image = tvq::decode_image_file_as(path, tvq::ImageFormat::Tiff)) {
        tvq::fuzz::require_whole(*image);
    }
    (void)tvq::make_filmstrip_thumbnail(path);
    return 0;
}

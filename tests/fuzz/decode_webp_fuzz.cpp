// The WebP decoder: size from the header and the whole decode (first frame of an
// animation).

#include <cstddef>
#include <cstdint>

#include "codecs/image_decode.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    (void)tvq::read_image_size_bytes(bytes);
    if (auto image = tvq::decode_image_bytes(bytes)) tvq::fuzz::require_whole(*image);
    return 0;
}

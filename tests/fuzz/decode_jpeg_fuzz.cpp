// The JPEG decoders: TurboJPEG at every scale the previews use, and the codec branch the
// export falls back to.

#include <cstddef>
#include <cstdint>

#include "codecs/image_decode.h"
#include "codecs/jpeg_load.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    if (size == 0) return 0;
    static constexpr int kScales[] = {1, 2, 4, 8};
    const auto jpeg = bytes.subspan(1);
    (void)tvq::jpeg_load_header(jpeg);
    if (auto image = tvq::jpeg_load(jpeg, kScales[data[0] % 4])) {
        tvq::fuzz::require_whole(*image);
    }
    (void)tvq::read_image_size_bytes(jpeg);
    if (auto image = tvq::decode_image_bytes(jpeg)) tvq::fuzz::require_whole(*image);
    return 0;
}

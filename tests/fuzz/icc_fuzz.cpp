// The colour-profile extractor: APP2 chunks of a JPEG, the inflated iCCP chunk of a PNG, the
// ICC tag of a TIFF; the first byte picks the file kind.

#include <cstddef>
#include <cstdint>

#include "codecs/source_profile.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static constexpr const char* kExtensions[] = {"jpg", "png", "tif"};
    const std::string path =
        tvq::fuzz::scratch_file({data + 1, size - 1}, kExtensions[data[0] % 3]);
    if (auto profile = tvq::extract_icc_profile(path)) {
        tvq::fuzz::require(!profile->empty(), "a found profile has bytes");
    }
    return 0;
}

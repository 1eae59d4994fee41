// The strict Base64 decoder, and the source preview the page sends back as a data URL (Base64,
// then a JPEG or PNG decode bounded by its header). What decodes must encode to the same text
// (padded).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "commands/image_load/previews.h"
#include "fuzz/fuzz_support.h"
#include "utils/base64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto bytes = tvq::base64_decode(text)) {
        // Padding may be left off; everything else is exact.
        std::string padded(text);
        padded.append((4 - padded.size() % 4) % 4, '=');
        tvq::fuzz::require(tvq::base64_encode(*bytes) == padded, "Base64 round-trips");
    }
    (void)tvq::decode_source_preview(text);
    return 0;
}

// The JSON text reader of every record (store files): the first byte picks the record, the
// rest is the document. A document that reads must write and read back to the same text.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    tvq::fuzz::with_record(data[0], [&]<typename T>() {
        auto record = tvq::json::from_text<T>(text);
        if (!record) {
            tvq::fuzz::require(!record.error().empty(), "a refusal has a message");
            return;
        }
        const std::string pretty = tvq::json::to_pretty(*record);
        auto again = tvq::json::from_text<T>(pretty);
        tvq::fuzz::require(again.ok(), "a written record reads back");
        tvq::fuzz::require(tvq::json::to_pretty(*again) == pretty, "a record round-trips");
    });
    return 0;
}

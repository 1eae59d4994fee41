// The value readers of every record (command arguments, parsed by nlohmann as the page bridge
// does): the first byte picks the record, the rest is the argument's JSON. A value that reads
// must write compact and read back to the same text.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const nlohmann::json value = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) return 0;
    tvq::fuzz::with_record(data[0], [&]<typename T>() {
        auto record = tvq::json::from_value<T>(value);
        if (!record) {
            tvq::fuzz::require(!record.error().empty(), "a refusal has a message");
            return;
        }
        const std::string compact = tvq::json::to_compact(*record);
        const nlohmann::json written = nlohmann::json::parse(compact, nullptr, false);
        tvq::fuzz::require(!written.is_discarded(), "a written record is JSON");
        auto again = tvq::json::from_value<T>(written);
        tvq::fuzz::require(again.ok(), "a written record reads back");
        tvq::fuzz::require(tvq::json::to_compact(*again) == compact, "a record round-trips");
    });
    return 0;
}

#pragma once

#include <cstdint>
#include <vector>

#include "records/json_engine.h"

namespace tvq {

// How the row is split: "equal" or "custom". Read and kept; the split itself is the same.
enum class TriptychMode { Equal, Custom };

const json::PlainEnumDef& enum_def(json::Type<TriptychMode>);

// One image cut into panels that hang side by side.
struct TriptychConfig {
    uint32_t panel_count = 3;        // used clamped to 2..6
    double gap_mm = 0;               // gap between neighbouring panels on the wall
    std::vector<double> offsets_mm;  // one per panel; a missing entry counts as 0
    TriptychMode mode = TriptychMode::Equal;
    bool operator==(const TriptychConfig&) const = default;
};

const json::RecordDef<TriptychConfig>& record_def(json::Type<TriptychConfig>);

}  // namespace tvq

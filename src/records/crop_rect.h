#pragma once

#include <cstdint>
#include <optional>

#include "records/json_engine.h"

namespace tvq {

// A rectangle in pixels of the full-size source image.
struct CropRect {
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    bool operator==(const CropRect&) const = default;
};

const json::RecordDef<CropRect>& record_def(json::Type<CropRect>);

}  // namespace tvq

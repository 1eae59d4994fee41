#pragma once

#include <optional>

#include "records/json_engine.h"

namespace tvq {

// How the print lies on the material roll: "lengthwise" or "crosswise".
enum class PrintOrientation { Lengthwise, Crosswise };

const json::PlainEnumDef& enum_def(json::Type<PrintOrientation>);

// The active calibration's scale factors and default orientation (1.0, 1.0, none without one).
struct CalibrationFactors {
    double factor_length = 1.0;
    double factor_width = 1.0;
    std::optional<PrintOrientation> orientation;
    bool operator==(const CalibrationFactors&) const = default;
};

}  // namespace tvq

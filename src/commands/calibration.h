#pragma once

// The calibration pattern export: the test sheet written as a print-ready JPEG at its nominal
// size, with no calibration applied, since the printed sheet is what is measured.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"

namespace tvq {

inline constexpr uint32_t kCalibrationPatternDpi = 150;
inline constexpr uint8_t kCalibrationPatternQuality = 90;

// What the sheet's "{W}", "{H}" and "{U}" stand for: whole millimetres and "mm", or with
// `unit` "imperial" inches ("8" within 0.05 of a whole inch, else one decimal: "7.9") and "in".
struct PatternSizeTexts {
    std::string width;
    std::string height;
    std::string unit;
};
PatternSizeTexts pattern_size_texts(uint32_t width_mm, uint32_t height_mm, std::string_view unit);

// Renders, encodes and writes the sheet to `output_path` (created or replaced atomically).
// "realistic" selects the realistic sheet, a language beginning with "en" the English texts.
// Failures: "JPEG encode failed: {}" (also for a sheet too large to encode or to hold in
// memory, refused before any allocation) and "Failed to save pattern: {}".
Status write_calibration_pattern(uint32_t width_mm, uint32_t height_mm, std::string_view variant,
                                 std::string_view lang, std::string_view unit,
                                 const std::string& output_path);

}  // namespace tvq

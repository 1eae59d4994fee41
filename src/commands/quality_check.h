#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records/json_engine.h"

namespace tvq {

enum class QualityRating { Green, Yellow, Red };

// How well a source of a given pixel size suits the canvas, before any export.
struct QualityReport {
    double effective_dpi = 0;
    uint32_t actual_export_dpi = 0;
    QualityRating rating = QualityRating::Red;
    uint32_t target_width_px = 0;
    uint32_t target_height_px = 0;
    double scale_factor = 0;
    double max_width_at_150dpi_mm = 0;
    double max_height_at_150dpi_mm = 0;
    std::vector<std::string> warnings;
};

// The print area is the front plus the overlap on each side, whatever the wrap method.
// An image of zero pixels reaches 0 dpi (red, with an infinite scale factor, which the JSON
// answer writes as null, and no enlargement percentage); a print area of 0 mm is reached at
// any resolution.
QualityReport assess_print_quality(uint32_t image_width, uint32_t image_height, double width_mm,
                                   double height_mm, double overlap_mm, uint32_t output_dpi);

// The report as the compact JSON answer of `check_quality`.
// "green", "yellow", "red".
const json::PlainEnumDef& enum_def(json::Type<QualityRating>);
// {"effectiveDpi","actualExportDpi","rating","targetWidthPx","targetHeightPx","scaleFactor",
// "maxWidthAt150dpiMm","maxHeightAt150dpiMm","warnings"} in this order.
const json::RecordDef<QualityReport>& record_def(json::Type<QualityReport>);

}  // namespace tvq

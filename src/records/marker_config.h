#pragma once

#include "records/json_engine.h"

namespace tvq {

// Which print aids are drawn, and in which colour and width (millimetres).
struct MarkerConfig {
    bool show_cut_lines = false;
    bool show_fold_lines = false;
    bool show_staple_marks = false;
    double staple_spacing_mm = 0;
    json::Rgb line_color{0, 0, 0};
    double line_width = 0;
    bool show_image_border = false;
    bool show_hanging_points = false;
    bool show_print_direction = false;
    bool operator==(const MarkerConfig&) const = default;
};

const json::RecordDef<MarkerConfig>& record_def(json::Type<MarkerConfig>);

}  // namespace tvq

/*
 * Ties the JSON member names of a marker configuration to its fields, in one table built on the
 * first call.
 */
#include "records/marker_config.h"

namespace tvq {

const json::RecordDef<MarkerConfig>& record_def(json::Type<MarkerConfig>) {
    // Only the three members at the end carry a default, false; the others have none. The strings
    // are the stored names, so changing one changes the format.
    static const json::RecordDef<MarkerConfig> def{
        "MarkerConfig",
        {
            json::field("showCutLines", &MarkerConfig::show_cut_lines),
            json::field("showFoldLines", &MarkerConfig::show_fold_lines),
            json::field("showStapleMarks", &MarkerConfig::show_staple_marks),
            json::field("stapleSpacingMm", &MarkerConfig::staple_spacing_mm),
            json::field("lineColor", &MarkerConfig::line_color),
            json::field("lineWidth", &MarkerConfig::line_width),
            json::field("showImageBorder", &MarkerConfig::show_image_border).or_default(false),
            json::field("showHangingPoints", &MarkerConfig::show_hanging_points).or_default(false),
            json::field("showPrintDirection", &MarkerConfig::show_print_direction)
                .or_default(false),
        },
    };
    return def;
}

}  // namespace tvq

/*
 * Holds the tables by which the wrap method and the canvas record are read and written as JSON,
 * and takes the text of a wrap kind from the same table.
 */
#include "records/canvas_config.h"

namespace tvq {

// Rows and kinds are matched by position: the casts below turn a kind into a row index and back,
// so the rows must keep the order of WrapMethod::Kind. SolidColor has the value 1 and its row has
// index 1.
const json::TaggedEnumDef<WrapMethod>& tagged_def(json::Type<WrapMethod>) {
    static const json::TaggedEnumDef<WrapMethod> def{
        "WrapMethod",
        {
            {"mirror", "Mirror", {}},
            {"solidColor", "SolidColor", {json::field("color", &WrapMethod::color)}},
            {"stretch", "Stretch", {}},
            {"averageColor", "AverageColor", {}},
            {"imageWrap", "ImageWrap", {}},
        },
        [](const WrapMethod& w) { return static_cast<size_t>(w.kind); },
        [](WrapMethod& w, size_t i) {
            // Replaces the whole value, so a colour held from before does not outlive a change of
            // kind.
            w = WrapMethod{static_cast<WrapMethod::Kind>(i), {}};
        },
    };
    return def;
}

const json::RecordDef<CanvasConfig>& record_def(json::Type<CanvasConfig>) {
    static const json::RecordDef<CanvasConfig> def{
        "CanvasConfig",
        {
            json::field("widthMm", &CanvasConfig::width_mm),
            json::field("heightMm", &CanvasConfig::height_mm),
            json::field("frameDepthMm", &CanvasConfig::frame_depth_mm),
            json::field("overlapMm", &CanvasConfig::overlap_mm),
            json::field("backMarginMm", &CanvasConfig::back_margin_mm),
            json::field("wrapMethod", &CanvasConfig::wrap_method),
            json::field("outputDpi", &CanvasConfig::output_dpi),
        },
    };
    return def;
}

std::string_view wrap_method_text(WrapMethod::Kind kind) {
    return tagged_def(json::Type<WrapMethod>{}).variants.at(static_cast<size_t>(kind)).tag;
}

Status write_wrap_method_field(json::Writer& w, const WrapMethod& wrap) {
    w.member("wrapMethod", wrap);
    return w.status();
}

}  // namespace tvq

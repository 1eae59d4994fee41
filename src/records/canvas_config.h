#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "records/json_engine.h"

namespace tvq {

// How the image continues over the frame's sides.
struct WrapMethod {
    enum class Kind { Mirror, SolidColor, Stretch, AverageColor, ImageWrap };
    Kind kind = Kind::Mirror;
    // SolidColor only: "#RRGGBB" as given; interpreted where the wrap is made.
    std::string color;

    static WrapMethod mirror() { return {Kind::Mirror, {}}; }
    static WrapMethod solid_color(std::string c) { return {Kind::SolidColor, std::move(c)}; }
    static WrapMethod stretch() { return {Kind::Stretch, {}}; }
    static WrapMethod average_color() { return {Kind::AverageColor, {}}; }
    static WrapMethod image_wrap() { return {Kind::ImageWrap, {}}; }
    bool operator==(const WrapMethod&) const = default;
};

// The geometry of one print on canvas; lengths in millimetres.
struct CanvasConfig {
    double width_mm = 0;
    double height_mm = 0;
    double frame_depth_mm = 0;
    double overlap_mm = 0;
    double back_margin_mm = 0;
    WrapMethod wrap_method;
    uint32_t output_dpi = 0;
    bool operator==(const CanvasConfig&) const = default;
};

const json::TaggedEnumDef<WrapMethod>& tagged_def(json::Type<WrapMethod>);
const json::RecordDef<CanvasConfig>& record_def(json::Type<CanvasConfig>);

// "mirror", "solidColor", "stretch", "averageColor", "imageWrap".
std::string_view wrap_method_text(WrapMethod::Kind kind);

// Writes the member "wrapMethod" into the object being written (compact or pretty as the
// writer is).
Status write_wrap_method_field(json::Writer& w, const WrapMethod& wrap);

}  // namespace tvq

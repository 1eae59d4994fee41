#pragma once

// The collage as the page describes it: the placed images with their borders and shadows, and
// the background. Only read, never written by the core (the compact writer serves tests and
// tools).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/crop_rect.h"
#include "records/json_engine.h"

namespace tvq {

// A frame's border, drawn outside the frame; colour as "#RRGGBB".
struct CollageBorder {
    double width_mm = 0;
    std::string color;
    bool operator==(const CollageBorder&) const = default;
};

// A frame's drop shadow; lengths in millimetres.
struct CollageShadow {
    std::string color;
    double blur = 0;
    double offset_x = 0;
    double offset_y = 0;
    bool operator==(const CollageShadow&) const = default;
};

// One placed image. Positions and sizes in millimetres from the collage's top-left corner;
// numbers are read without any range (the drawing limits them).
struct CollageItem {
    std::string id;
    std::optional<std::string> image_path;
    double x = 0;
    double y = 0;
    double width_mm = 0;
    double height_mm = 0;
    std::optional<CropRect> crop_rect;  // in pixels of the full-size image
    double rotation = 0;                // degrees, clockwise
    uint32_t z_index = 0;
    std::optional<CollageBorder> border;
    std::optional<CollageShadow> shadow;
    double opacity = 1;
    std::optional<std::string> source_preview;  // a data URL of a small copy of the image
    bool operator==(const CollageItem&) const = default;
};

// The most pictures a collage (or a collage template) may hold: far beyond any real collage,
// near enough that its layout, previews and export stay quick.
inline constexpr size_t kMaxCollageItems = 1000;

struct CollageConfig {
    std::vector<CollageItem> items;
    std::optional<std::string> background_color;
    std::optional<std::string> background_image_path;
    double background_pos_x = 0.5;
    double background_pos_y = 0.5;
    double background_scale = 1.0;
    bool operator==(const CollageConfig&) const = default;
};

const json::RecordDef<CollageBorder>& record_def(json::Type<CollageBorder>);
const json::RecordDef<CollageShadow>& record_def(json::Type<CollageShadow>);
const json::RecordDef<CollageItem>& record_def(json::Type<CollageItem>);
const json::RecordDef<CollageConfig>& record_def(json::Type<CollageConfig>);

// The collage argument of the commands. A null inside it is named "null" in messages, as the
// argument readers name a null argument (the engine's own text is "unit value").
Result<CollageConfig> collage_config_from_value(const nlohmann::json& value);

}  // namespace tvq

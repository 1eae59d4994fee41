#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "records/json_engine.h"

namespace tvq {

// One panel of a multi-panel layout; sizes in millimetres.
struct PanelDefinition {
    uint32_t index = 0;
    double width_mm = 0;
    double height_mm = 0;
    bool operator==(const PanelDefinition&) const = default;
};

// One row, one column, or a grid with `columns` columns.
struct PanelLayout {
    enum class Kind { Horizontal, Vertical, Grid };
    Kind kind = Kind::Horizontal;
    uint32_t columns = 0;  // Grid only
    bool operator==(const PanelLayout&) const = default;
};

// The most panels a layout (and the rectangles that go with it) may have: far beyond any wall of
// canvases, near enough that every command on a layout stays quick.
inline constexpr size_t kMaxPanels = 100;

struct MultiPanelConfig {
    std::vector<PanelDefinition> panels;
    PanelLayout layout;
    double gap_mm = 0;
    bool operator==(const MultiPanelConfig&) const = default;
};

// A panel's rectangle in fractional pixels of the full-size source image.
struct PanelSourceRect {
    uint32_t index = 0;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool operator==(const PanelSourceRect&) const = default;
};

// Every panel's rectangle and the rectangle enclosing them all.
struct PanelArrangement {
    std::vector<PanelSourceRect> rects;
    double group_x = 0;
    double group_y = 0;
    double group_width = 0;
    double group_height = 0;
    bool operator==(const PanelArrangement&) const = default;
};

const json::RecordDef<PanelDefinition>& record_def(json::Type<PanelDefinition>);
const json::TaggedEnumDef<PanelLayout>& tagged_def(json::Type<PanelLayout>);
const json::RecordDef<MultiPanelConfig>& record_def(json::Type<MultiPanelConfig>);
const json::RecordDef<PanelSourceRect>& record_def(json::Type<PanelSourceRect>);
const json::RecordDef<PanelArrangement>& record_def(json::Type<PanelArrangement>);

// The arrangement as a value (compact for command answers).
Status serialize_panel_arrangement(json::Writer& w, const PanelArrangement& arrangement);
// The members "multiPanel" and "panelArrangement" of the object being written (null when
// absent).
Status write_multi_panel_field(json::Writer& w, const std::optional<MultiPanelConfig>& config);
Status write_panel_arrangement_field(json::Writer& w,
                                     const std::optional<PanelArrangement>& arrangement);

}  // namespace tvq

/*
 * Describes the panel records for the JSON engine and writes them through a Writer. Each
 * definition is a function-local static, built once on first use and returned by reference.
 * MultiPanelConfig and PanelArrangement hold vectors of the smaller records, whose own definitions
 * are given here too.
 */
#include "records/multi_panel.h"

namespace tvq {

const json::RecordDef<PanelDefinition>& record_def(json::Type<PanelDefinition>) {
    static const json::RecordDef<PanelDefinition> def{
        "PanelDefinition",
        {
            json::field("index", &PanelDefinition::index),
            json::field("widthMm", &PanelDefinition::width_mm),
            json::field("heightMm", &PanelDefinition::height_mm),
        },
    };
    return def;
}

// The cases must stay in the order of PanelLayout::Kind, because the two functions below convert
// between a case's position and the enum by a plain cast. Only grid carries a field.
const json::TaggedEnumDef<PanelLayout>& tagged_def(json::Type<PanelLayout>) {
    static const json::TaggedEnumDef<PanelLayout> def{
        "PanelLayout",
        {
            {"horizontal", "Horizontal", {}},
            {"vertical", "Vertical", {}},
            {"grid", "Grid", {json::field("columns", &PanelLayout::columns)}},
        },
        [](const PanelLayout& l) { return static_cast<size_t>(l.kind); },
        [](PanelLayout& l, size_t i) {
            // Replaces the whole layout, so no column count is left over from an earlier kind: i =
            // 2 gives Grid with columns 0.
            l = PanelLayout{static_cast<PanelLayout::Kind>(i), 0};
        },
    };
    return def;
}

const json::RecordDef<MultiPanelConfig>& record_def(json::Type<MultiPanelConfig>) {
    static const json::RecordDef<MultiPanelConfig> def{
        "MultiPanelConfig",
        {
            json::field("panels", &MultiPanelConfig::panels).at_most(kMaxPanels),
            json::field("layout", &MultiPanelConfig::layout),
            json::field("gapMm", &MultiPanelConfig::gap_mm),
        },
    };
    return def;
}

const json::RecordDef<PanelSourceRect>& record_def(json::Type<PanelSourceRect>) {
    static const json::RecordDef<PanelSourceRect> def{
        "PanelSourceRect",
        {
            json::field("index", &PanelSourceRect::index),
            json::field("x", &PanelSourceRect::x),
            json::field("y", &PanelSourceRect::y),
            json::field("width", &PanelSourceRect::width),
            json::field("height", &PanelSourceRect::height),
        },
    };
    return def;
}

const json::RecordDef<PanelArrangement>& record_def(json::Type<PanelArrangement>) {
    static const json::RecordDef<PanelArrangement> def{
        "PanelArrangement",
        {
            json::field("rects", &PanelArrangement::rects),
            json::field("groupX", &PanelArrangement::group_x),
            json::field("groupY", &PanelArrangement::group_y),
            json::field("groupWidth", &PanelArrangement::group_width),
            json::field("groupHeight", &PanelArrangement::group_height),
        },
    };
    return def;
}

// The status covers everything written to w so far, so nesting that went too deep earlier is
// reported here as well.
Status serialize_panel_arrangement(json::Writer& w, const PanelArrangement& arrangement) {
    w.value(arrangement);
    return w.status();
}

// Writes a key, so the caller must have an object open in w and must close it.
Status write_multi_panel_field(json::Writer& w, const std::optional<MultiPanelConfig>& config) {
    w.member("multiPanel", config);
    return w.status();
}

Status write_panel_arrangement_field(json::Writer& w,
                                     const std::optional<PanelArrangement>& arrangement) {
    w.member("panelArrangement", arrangement);
    return w.status();
}

}  // namespace tvq

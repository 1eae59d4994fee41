/*
 * Supplies the tables that tie the edge label settings to their JSON form, and builds such
 * settings in memory for the default and for prints with order data. Each table is built on first
 * use and handed out by reference. Enumerators and JSON texts are matched by position alone, so a
 * value added or moved in the header needs the same change here.
 */
#include "records/edge_label_config.h"

#include <algorithm>

namespace tvq {

const json::PlainEnumDef& enum_def(json::Type<EdgeLabelField>) {
    static const json::PlainEnumDef def{
        {"fileName", "date", "format", "dpiInfo", "photographer", "customText", "panelDiagram"}};
    return def;
}

const json::PlainEnumDef& enum_def(json::Type<EdgeLabelPosition>) {
    static const json::PlainEnumDef def{{"top", "bottom", "left", "right"}};
    return def;
}

const json::PlainEnumDef& enum_def(json::Type<EdgeLabelAlignment>) {
    static const json::PlainEnumDef def{{"left", "center", "right"}};
    return def;
}

const json::TaggedEnumDef<FontColorMode>& tagged_def(json::Type<FontColorMode>) {
    static const json::TaggedEnumDef<FontColorMode> def{
        "FontColorMode",
        {
            {"autoContrast", "AutoContrast", {}},
            {"custom", "Custom", {json::field("color", &FontColorMode::color)}},
        },
        [](const FontColorMode& m) { return static_cast<size_t>(m.kind); },
        [](FontColorMode& m, size_t i) {
            // Replaces the whole value, not just the kind, so no colour of an earlier Custom
            // survives a change of variant. Custom starts out black until its color field is read.
            m = FontColorMode{static_cast<FontColorMode::Kind>(i), {0, 0, 0}};
        },
    };
    return def;
}

const json::RecordDef<EdgeLabelConfig>& record_def(json::Type<EdgeLabelConfig>) {
    static const json::RecordDef<EdgeLabelConfig> def{
        "EdgeLabelConfig",
        {
            json::field("enabled", &EdgeLabelConfig::enabled),
            json::field("fields", &EdgeLabelConfig::fields),
            json::field("position", &EdgeLabelConfig::position),
            json::field("alignment", &EdgeLabelConfig::alignment),
            json::field("fontColor", &EdgeLabelConfig::font_color),
            json::field("customText", &EdgeLabelConfig::custom_text),
            json::field("photographerName", &EdgeLabelConfig::photographer_name),
        },
    };
    return def;
}

EdgeLabelConfig default_edge_label_config() {
    EdgeLabelConfig c;
    c.enabled = false;
    c.fields = {EdgeLabelField::FileName, EdgeLabelField::Format, EdgeLabelField::Date};
    c.position = EdgeLabelPosition::Bottom;
    c.alignment = EdgeLabelAlignment::Left;
    c.font_color = FontColorMode{};
    return c;
}

EdgeLabelConfig edge_label_with_order(EdgeLabelConfig label, const std::string& order,
                                      const std::string& item) {
    label.enabled = true;
    // Overwrites any custom text the user had: order "A12" and item "3" give "A12/3".
    label.custom_text = order + "/" + item;
    // A custom-text field the user already placed keeps its position; otherwise it goes last, so
    // fileName, format, date becomes fileName, format, date, customText.
    if (std::find(label.fields.begin(), label.fields.end(), EdgeLabelField::CustomText) ==
        label.fields.end()) {
        label.fields.push_back(EdgeLabelField::CustomText);
    }
    return label;
}

}  // namespace tvq

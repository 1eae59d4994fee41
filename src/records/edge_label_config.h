#pragma once

#include <string>
#include <vector>

#include "records/json_engine.h"

namespace tvq {

// The parts of the edge label's text, in the user's order.
enum class EdgeLabelField {
    FileName,
    Date,
    Format,
    DpiInfo,
    Photographer,
    CustomText,
    PanelDiagram
};
enum class EdgeLabelPosition { Top, Bottom, Left, Right };
enum class EdgeLabelAlignment { Left, Center, Right };

// How the text colour is chosen (the renderer draws black whatever it holds).
struct FontColorMode {
    enum class Kind { AutoContrast, Custom };
    Kind kind = Kind::AutoContrast;
    json::Rgb color{0, 0, 0};  // Custom only
    bool operator==(const FontColorMode&) const = default;
};

struct EdgeLabelConfig {
    bool enabled = false;
    std::vector<EdgeLabelField> fields;  // as read: may be empty, may repeat
    EdgeLabelPosition position = EdgeLabelPosition::Bottom;
    EdgeLabelAlignment alignment = EdgeLabelAlignment::Left;
    FontColorMode font_color;
    std::string custom_text;
    std::string photographer_name;
    bool operator==(const EdgeLabelConfig&) const = default;
};

const json::PlainEnumDef& enum_def(json::Type<EdgeLabelField>);
const json::PlainEnumDef& enum_def(json::Type<EdgeLabelPosition>);
const json::PlainEnumDef& enum_def(json::Type<EdgeLabelAlignment>);
const json::TaggedEnumDef<FontColorMode>& tagged_def(json::Type<FontColorMode>);
const json::RecordDef<EdgeLabelConfig>& record_def(json::Type<EdgeLabelConfig>);

// Disabled; fileName, format, date; bottom; left; autoContrast; empty texts.
EdgeLabelConfig default_edge_label_config();

// The edge label of a print whose source carries order information: forced on, the custom text
// "order/item", the custom-text field present once.
EdgeLabelConfig edge_label_with_order(EdgeLabelConfig label, const std::string& order,
                                      const std::string& item);

}  // namespace tvq

#include "records/print_orientation.h"

namespace tvq {

const json::PlainEnumDef& enum_def(json::Type<PrintOrientation>) {
    static const json::PlainEnumDef def{{"lengthwise", "crosswise"}};
    return def;
}

Result<std::optional<PrintOrientation>> orientation_from_value(const nlohmann::json& value) {
    return json::from_value<std::optional<PrintOrientation>>(value);
}

}  // namespace tvq

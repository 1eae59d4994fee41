/*
 * Describes TriptychConfig and its mode to the JSON engine, one key per member.
 */
#include "records/triptych_config.h"

namespace tvq {

const json::PlainEnumDef& enum_def(json::Type<TriptychMode>) {
    static const json::PlainEnumDef def{{"equal", "custom"}};
    return def;
}

const json::RecordDef<TriptychConfig>& record_def(json::Type<TriptychConfig>) {
    // No key has an or_default here, and the table sets no limit on panelCount; clamping to 2..6
    // happens where it is used.
    static const json::RecordDef<TriptychConfig> def{
        "TriptychConfig",
        {
            json::field("panelCount", &TriptychConfig::panel_count),
            json::field("gapMm", &TriptychConfig::gap_mm),
            json::field("offsetsMm", &TriptychConfig::offsets_mm),
            json::field("mode", &TriptychConfig::mode),
        },
    };
    return def;
}

}  // namespace tvq

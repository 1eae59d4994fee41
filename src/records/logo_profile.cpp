/*
 * Describes how a logo profile and its position enum appear in JSON; each table is built on the
 * first call and shared afterwards.
 */
#include "records/logo_profile.h"

namespace tvq {

const json::PlainEnumDef& enum_def(json::Type<LogoPosition>) {
    // The names follow the order of the LogoPosition enumerators, from center at 0 to bottomCenter
    // at 6, so a new position needs its name at the same place.
    static const json::PlainEnumDef def{{"center", "topLeft", "topRight", "bottomLeft",
                                         "bottomRight", "topCenter", "bottomCenter"}};
    return def;
}

const json::RecordDef<LogoProfile>& record_def(json::Type<LogoProfile>) {
    static const json::RecordDef<LogoProfile> def{
        "LogoProfile",
        {
            json::field("id", &LogoProfile::id),
            json::field("name", &LogoProfile::name),
            json::field("filePath", &LogoProfile::file_path),
            json::field("thumbnailDataUrl", &LogoProfile::thumbnail_data_url),
            json::field("position", &LogoProfile::position),
            json::field("sizePercent", &LogoProfile::size_percent),
            json::field("opacity", &LogoProfile::opacity),
            json::field("marginMm", &LogoProfile::margin_mm),
        },
    };
    return def;
}

}  // namespace tvq

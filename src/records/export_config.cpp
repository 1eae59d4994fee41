/*
 * Ties the export and backside settings to their JSON keys, and gives each print format its
 * capitalised name for results.
 */
#include "records/export_config.h"

namespace tvq {

const json::PlainEnumDef& enum_def(json::Type<ExportFormat>) {
    // The texts stand in the order of the ExportFormat enumerators, since a text's index is its
    // value.
    static const json::PlainEnumDef def{{"tiff", "jpeg", "pdf"}};
    return def;
}

std::string_view export_format_label(ExportFormat f) {
    switch (f) {
        case ExportFormat::Tiff:
            return "TIFF";
        case ExportFormat::Jpeg:
            return "JPEG";
        case ExportFormat::Pdf:
            return "PDF";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "JPEG";
}

// Settings without tiffCompression read as if it were true, the same value the struct starts with.
const json::RecordDef<ExportConfig>& record_def(json::Type<ExportConfig>) {
    static const json::RecordDef<ExportConfig> def{
        "ExportConfig",
        {
            json::field("format", &ExportConfig::format),
            json::field("jpegQuality", &ExportConfig::jpeg_quality),
            json::field("includeMarkers", &ExportConfig::include_markers),
            json::field("tiffCompression", &ExportConfig::tiff_compression).or_default(true),
        },
    };
    return def;
}

const json::RecordDef<BacksideConfig>& record_def(json::Type<BacksideConfig>) {
    static const json::RecordDef<BacksideConfig> def{
        "BacksideConfig",
        {
            json::field("enabled", &BacksideConfig::enabled),
            json::field("logoProfileId", &BacksideConfig::logo_profile_id),
            json::field("infoText", &BacksideConfig::info_text),
            json::field("mirrored", &BacksideConfig::mirrored),
        },
    };
    return def;
}

}  // namespace tvq

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/json_engine.h"

namespace tvq {

// The print file's format: "tiff", "jpeg", "pdf" (read only; results name it in capitals).
enum class ExportFormat { Tiff, Jpeg, Pdf };

const json::PlainEnumDef& enum_def(json::Type<ExportFormat>);

// "TIFF", "JPEG", "PDF".
std::string_view export_format_label(ExportFormat f);

// How the print file of an export is written.
struct ExportConfig {
    ExportFormat format = ExportFormat::Jpeg;
    uint8_t jpeg_quality = 0;  // any 0..255 passes the reader
    bool include_markers = false;
    bool tiff_compression = true;
    bool operator==(const ExportConfig&) const = default;
};

// The backside settings of an export.
struct BacksideConfig {
    bool enabled = false;
    std::optional<std::string> logo_profile_id;
    std::vector<std::string> info_text;
    bool mirrored = false;
    bool operator==(const BacksideConfig&) const = default;
};

const json::RecordDef<ExportConfig>& record_def(json::Type<ExportConfig>);
const json::RecordDef<BacksideConfig>& record_def(json::Type<BacksideConfig>);

}  // namespace tvq

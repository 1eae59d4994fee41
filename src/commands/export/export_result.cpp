#include "commands/export/export_result.h"

namespace tvq {

const json::RecordDef<ExportResult>& record_def(json::Type<ExportResult>) {
    static const json::RecordDef<ExportResult> def{
        "ExportResult",
        {
            json::field("outputPath", &ExportResult::output_path),
            json::field("widthPx", &ExportResult::width_px),
            json::field("heightPx", &ExportResult::height_px),
            json::field("fileSizeBytes", &ExportResult::file_size_bytes),
            json::field("format", &ExportResult::format),
        }};
    return def;
}

std::string ExportError::message() const {
    return kind_text() + set_note;
}

std::string ExportError::kind_text() const {
    switch (kind) {
        case Kind::OpenImage:
            return "Failed to open image: " + cause;
        case Kind::InvalidCrop:
            return "Crop area is invalid";
        case Kind::Wrap:
            return "Wrap failed: " + cause;
        case Kind::Write:
            return "Failed to write file: " + cause;
        case Kind::Cancelled:
            return "Export cancelled";
        case Kind::TooLarge:
            return "Canvas too large: " + cause;
        case Kind::OutOfMemory:
            return "Not enough memory: " + cause;
    }
    return cause;
}

}  // namespace tvq

/*
 * Shapes what an export reports: the JSON fields of a finished print, or the text of a failure
 * built from its kind, its cause and an optional note about a set of files. Code that writes
 * several files adds that note through set_not_placed, and message then joins it to the kind's
 * text.
 */
#include "commands/export/export_result.h"

#include <filesystem>
#include <system_error>

#include "utils/file_set.h"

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
    // Joined without a separator, so a note has to bring its own, as the "; " below does.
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
    // Reached for a kind that has no case above; its cause then stands alone.
    return cause;
}

ExportError set_not_placed(const FileSet& set, std::string cause) {
    ExportError e = export_error(ExportError::Kind::Write, std::move(cause));
    const std::vector<std::string> placed = set.placed();
    // When some files had already been put in place, they are named, so the user knows which ones
    // changed despite the failure.
    e.set_note = placed.empty() ? std::string(kSetNotWritten)
                                : "; put in place before the failure: " + file_names_text(placed);
    return e;
}

uint64_t file_size_or_zero(const std::filesystem::path& path) {
    // The error code overload reports a failure here instead of throwing, so 0 can mean an
    // unreadable size as well as an empty file.
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    return ec ? 0 : uint64_t(size);
}

}  // namespace tvq

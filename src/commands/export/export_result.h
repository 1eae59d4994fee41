#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.h"
#include "records/json_engine.h"

namespace tvq {

// One written print file, as every export answers it.
struct ExportResult {
    std::string output_path;  // as passed in
    uint32_t width_px = 0;    // the final canvas, after the quarter turn
    uint32_t height_px = 0;
    uint64_t file_size_bytes = 0;  // 0 when the size cannot be read
    std::string format;            // "JPEG", "TIFF", "PDF"
    bool operator==(const ExportResult&) const = default;
};

// Compact form: {"outputPath","widthPx","heightPx","fileSizeBytes","format"} in this order.
const json::RecordDef<ExportResult>& record_def(json::Type<ExportResult>);

// Why an export failed. The message is the kind's text with the cause in place of {}.
struct ExportError {
    enum class Kind {
        OpenImage,    // "Failed to open image: {}"
        InvalidCrop,  // "Crop area is invalid"
        Wrap,         // "Wrap failed: {}"
        Write,        // "Failed to write file: {}"
        Cancelled,    // "Export cancelled"
        TooLarge,     // "Canvas too large: {}" (beyond what JPEG and PDF can hold)
        OutOfMemory,  // "Not enough memory: {}"
    };
    Kind kind = Kind::OpenImage;
    std::string cause;
    // What a multi-file export that stopped did with its set of files, after the kind's text.
    std::string set_note;

    std::string message() const;
    bool operator==(const ExportError&) const = default;

  private:
    std::string kind_text() const;
};

inline ExportError export_error(ExportError::Kind kind, std::string cause = {}) {
    return ExportError{kind, std::move(cause), {}};
}

class FileSet;

// The note of a set export that stopped before its files went in place: the files of those
// names (an earlier set) are as they were.
inline constexpr std::string_view kSetNotWritten = "; no file of the set was written";

// A set whose files could not all be put in place: the Write error with `cause`, saying which
// went in place before the failure.
ExportError set_not_placed(const FileSet& set, std::string cause);

// The size the file system reports for a written file, 0 when it cannot be read.
uint64_t file_size_or_zero(const std::filesystem::path& path);

}  // namespace tvq

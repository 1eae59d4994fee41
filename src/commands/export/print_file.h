#pragma once

// The print file: a finished sheet written in the export's format (JPEG, TIFF or PDF) with its
// resolution, colour profile and PDF page, through the writers of codecs/.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "codecs/pdf_save.h"
#include "commands/export/export_result.h"
#include "records/canvas_config.h"
#include "records/export_config.h"
#include "utils/image.h"

namespace tvq {

class FileSet;

// "tiff", "jpg", "pdf".
std::string_view export_file_extension(ExportFormat format);

// The PDF page of an uncalibrated canvas print: the whole print at its nominal size; the
// overlap plays no part.
PdfPageSize pdf_page_size(const CanvasConfig& canvas, bool crosswise);

// What a print file records besides its pixels.
struct PrintFileOptions {
    ExportConfig export_config;
    uint32_t dpi = 0;
    // The source's colour profile, embedded in JPEG and TIFF files; PDF files carry none.
    std::optional<std::span<const uint8_t>> icc;
    // The PDF page: the canvas at its nominal size, crosswise swapping the face's sides.
    CanvasConfig canvas;
    bool crosswise = false;
    // The calibration the sheet was made larger by. A calibrated PDF page is the sheet's own
    // size at `dpi`, as the JPEG and TIFF files record it: a nominal page would print the
    // enlarged sheet back at the uncalibrated size.
    double factor_length = 1.0;
    double factor_width = 1.0;
    // The set the file belongs to (the panels of a split print): it joins the set, written
    // whole, and goes in place with the others; none: in place at once.
    FileSet* file_set = nullptr;
};

// Writes the canvas (consumed, so that its memory goes as soon as the file is encoded) to
// `output_path` in the configured format; the file appears only when complete. Answers the
// result with the size the file system reports (0 when it cannot be read, or while the file
// waits in its set); any writer's failure is "Failed to write file: {}".
Result<ExportResult, ExportError> write_print_file(const std::string& output_path, RgbImage canvas,
                                                   const PrintFileOptions& options);

}  // namespace tvq

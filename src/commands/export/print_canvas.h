#pragma once

// The steps every print export shares once the picture is scaled: the white sheet with the
// wrapped picture, the quarter turn for crosswise printing, and the print file. print_tail.h
// runs the turn and the file with the print aids in their one order.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "codecs/pdf_save.h"
#include "commands/export/export_geometry.h"
#include "commands/export/export_result.h"
#include "processing/resize.h"
#include "records/canvas_config.h"
#include "records/export_config.h"
#include "utils/image.h"

namespace tvq {

// The sheet of geometry.canvas_width x canvas_height: white, with `picture` (of
// target_width x target_height) wrapped by wrap_into with geometry.wrap_px straight into it at
// (back_px, back_px). Only these fields and `border` (the border the wrap really adds) are read.
RgbImage compose_print_canvas(const RgbImage& picture, const WrapMethod& wrap,
                              const ExportGeometry& geometry, uint32_t feather);

// The sheet an export makes from its decoded source, holding the source and the sheet whole at
// the same time only as far as it must: the picture is resampled (Lanczos3) from `region` of
// `source` straight into its place in the sheet, giving the source's rows back as it goes down
// (`source` is left empty), then `resampled` is called, then the wrap is added around the picture
// in place and the white margins around all. The same pixels as compose_print_canvas of
// resize_exact of the region.
RgbImage compose_print_sheet(RgbImage& source, SourceRegion region, const WrapMethod& wrap,
                             const ExportGeometry& geometry, uint32_t feather,
                             const std::function<void()>& resampled = {});
// The same from a source that stays whole, for exports that cut several prints from it.
RgbImage compose_print_sheet(const RgbImage& source, SourceRegion region, const WrapMethod& wrap,
                             const ExportGeometry& geometry, uint32_t feather);

// A quarter turn clockwise: the pixel at column x, row y of an image h rows high moves to
// column h - 1 - y, row x.
RgbImage quarter_turn_clockwise(const RgbImage& image);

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
};

// Writes the canvas (consumed, so that its memory goes as soon as the file is encoded) to
// `output_path` in the configured format; the file appears only when complete. Answers the
// result with the size the file system reports (0 when it cannot be read); any writer's
// failure is "Failed to write file: {}".
Result<ExportResult, ExportError> write_print_file(const std::string& output_path, RgbImage canvas,
                                                   const PrintFileOptions& options);

}  // namespace tvq

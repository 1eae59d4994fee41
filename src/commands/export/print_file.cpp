/*
 * Writes a finished sheet in the configured format and reports what was written. The target is
 * checked first, then the sheet's size is noted while its pixels are still held, since the JPEG
 * branch empties the canvas. One writer then runs, and its error text becomes the cause of a Write
 * error. The size of the file is looked up only for a print that belongs to no set.
 */
#include "commands/export/print_file.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "codecs/jpeg_save.h"
#include "codecs/tiff_save.h"
#include "utils/atomic_file.h"

namespace tvq {
namespace {

// Releases the canvas as soon as the file is written.
Status write_jpeg_file(const std::filesystem::path& path, RgbImage& canvas,
                       const PrintFileOptions& options) {
    Status written = jpeg_save(path, canvas, options.export_config.jpeg_quality, options.dpi,
                               options.icc, options.file_set);
    // The canvas is write_print_file's own and outlives this call, so only this assignment gives
    // the pixels back before that function returns.
    canvas = RgbImage{};
    return written;
}

}  // namespace

std::string_view export_file_extension(ExportFormat format) {
    switch (format) {
        case ExportFormat::Tiff:
            return "tiff";
        case ExportFormat::Jpeg:
            return "jpg";
        case ExportFormat::Pdf:
            return "pdf";
    }
    // Reached only by a value that is none of the enumerators.
    return "jpg";
}

PdfPageSize pdf_page_size(const CanvasConfig& canvas, bool crosswise) {
    return pdf_page_size(canvas.width_mm, canvas.height_mm, canvas.frame_depth_mm,
                         canvas.back_margin_mm, crosswise);
}

namespace {

PdfPageSize print_pdf_page(const RgbImage& sheet, const PrintFileOptions& options) {
    // Either factor off 1.0 makes the page follow the sheet; a dpi of 0 keeps the nominal page, as
    // it would divide by zero below. Example: at 300 dpi a pixel is 72 / 300 = 0.24 points, so a
    // sheet 3000 pixels wide gets a page of 720 points, or 10 inches.
    const bool calibrated = options.factor_length != 1.0 || options.factor_width != 1.0;
    if (!calibrated || options.dpi == 0) return pdf_page_size(options.canvas, options.crosswise);
    const double points_per_pixel = 72.0 / options.dpi;
    return PdfPageSize{sheet.width * points_per_pixel, sheet.height * points_per_pixel};
}

}  // namespace

Result<ExportResult, ExportError> write_print_file(const std::string& output_path, RgbImage canvas,
                                                   const PrintFileOptions& options) {
    const std::filesystem::path path(output_path);
    // Every format's writer refuses it too; said here, the text is the same for all three.
    if (auto target = check_write_target(path); !target) {
        return export_error(ExportError::Kind::Write, target.error());
    }
    ExportResult result;
    result.output_path = output_path;
    result.width_px = canvas.width;
    result.height_px = canvas.height;
    result.format = std::string(export_format_label(options.export_config.format));
    Status written = ok_status();
    switch (options.export_config.format) {
        case ExportFormat::Pdf:
            written = pdf_save(path, canvas, print_pdf_page(canvas, options), options.file_set);
            break;
        case ExportFormat::Jpeg:
            written = write_jpeg_file(path, canvas, options);
            break;
        case ExportFormat::Tiff:
            written = tiff_save(path, canvas, options.dpi, options.icc,
                                options.export_config.tiff_compression, options.file_set);
            break;
    }
    if (!written) return export_error(ExportError::Kind::Write, written.error());
    // Until its set is committed, the path may still name an earlier file, whose size would be the
    // wrong answer.
    if (!options.file_set) result.file_size_bytes = file_size_or_zero(path);  // else not yet there
    return result;
}

}  // namespace tvq

#include "commands/export/print_canvas.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "codecs/jpeg_save.h"
#include "codecs/tiff_save.h"
#include "processing/wrap.h"
#include "utils/atomic_file.h"

namespace tvq {
namespace {

constexpr uint8_t kWhite[3] = {255, 255, 255};

// White everywhere outside the wrapped picture, whose rectangle the wrap writes itself; rows
// spread over the pool, so a new sheet's pages are first touched on every thread.
void fill_margins(RgbImage& canvas, uint32_t inner_x, uint32_t inner_y, uint32_t inner_w,
                  uint32_t inner_h) {
    wrap_detail::for_rows(canvas.height, [&](uint64_t y) {
        uint8_t* row = canvas.row(uint32_t(y));
        if (y < inner_y || y >= uint64_t(inner_y) + inner_h) {
            std::memset(row, 255, canvas.stride());
            return;
        }
        wrap_detail::fill_pixels(row, inner_x, kWhite);
        const uint32_t right = inner_x + inner_w;
        wrap_detail::fill_pixels(row + size_t(right) * 3, canvas.width - right, kWhite);
    });
}

// Releases the canvas as soon as the file is written.
Status write_jpeg_file(const std::filesystem::path& path, RgbImage& canvas,
                       const PrintFileOptions& options) {
    Status written =
        jpeg_save(path, canvas, options.export_config.jpeg_quality, options.dpi, options.icc);
    canvas = RgbImage{};
    return written;
}

}  // namespace

RgbImage compose_print_canvas(const RgbImage& picture, const WrapMethod& wrap,
                              const ExportGeometry& g, uint32_t feather) {
    RgbImage canvas = RgbImage::uninitialized(g.canvas_width, g.canvas_height);
    const uint32_t inner = g.back_px;
    fill_margins(canvas, inner, inner, picture.width + 2 * g.border, picture.height + 2 * g.border);
    wrap_into(WrapTarget{canvas, inner, inner}, picture, wrap, g.wrap_px, feather);
    return canvas;
}

namespace {

// The sheet with the picture put in place by `place_picture` (given the target at the picture's
// corner), then the wrap around it and the white margins around all.
template <typename PlacePicture>
RgbImage sheet_around_picture(const WrapMethod& wrap, const ExportGeometry& g, uint32_t feather,
                              PlacePicture&& place_picture) {
    RgbImage canvas = RgbImage::uninitialized(g.canvas_width, g.canvas_height);
    const uint32_t inner = g.back_px;
    const uint32_t at = inner + g.border;
    place_picture(ImageTarget{canvas, at, at});
    wrap_into(WrapTarget{canvas, inner, inner},
              region_view(canvas, at, at, g.target_width, g.target_height), wrap, g.wrap_px,
              feather);
    fill_margins(canvas, inner, inner, g.target_width + 2 * g.border,
                 g.target_height + 2 * g.border);
    return canvas;
}

}  // namespace

RgbImage compose_print_sheet(RgbImage& source, SourceRegion region, const WrapMethod& wrap,
                             const ExportGeometry& g, uint32_t feather,
                             const std::function<void()>& resampled) {
    return sheet_around_picture(wrap, g, feather, [&](const ImageTarget& target) {
        // Only the picture's rows are touched while the source is still held.
        resample_into_releasing(target, source, region, g.target_width, g.target_height,
                                ResampleFilter::Lanczos3);
        if (resampled) resampled();
    });
}

RgbImage compose_print_sheet(const RgbImage& source, SourceRegion region, const WrapMethod& wrap,
                             const ExportGeometry& g, uint32_t feather) {
    return sheet_around_picture(wrap, g, feather, [&](const ImageTarget& target) {
        resample_into(target, source, region, g.target_width, g.target_height,
                      ResampleFilter::Lanczos3);
    });
}

RgbImage quarter_turn_clockwise(const RgbImage& image) {
    const uint32_t w = image.width, h = image.height;
    RgbImage out = RgbImage::uninitialized(h, w);
    constexpr uint32_t kTile = 64;
    // Output rows are input columns: work in tiles so both sides stay in the cache.
    tbb::parallel_for(tbb::blocked_range<uint32_t>(0, w, kTile),
                      [&](const tbb::blocked_range<uint32_t>& rows) {
                          for (uint32_t y0 = 0; y0 < h; y0 += kTile) {
                              const uint32_t y1 = std::min(h, y0 + kTile);
                              for (uint32_t x = rows.begin(); x < rows.end(); ++x) {
                                  uint8_t* dst = out.row(x);
                                  for (uint32_t y = y0; y < y1; ++y) {
                                      const uint8_t* s = image.at(x, y);
                                      uint8_t* d = dst + size_t(h - 1 - y) * 3;
                                      d[0] = s[0];
                                      d[1] = s[1];
                                      d[2] = s[2];
                                  }
                              }
                          }
                      });
    return out;
}

std::string_view export_file_extension(ExportFormat format) {
    switch (format) {
        case ExportFormat::Tiff:
            return "tiff";
        case ExportFormat::Jpeg:
            return "jpg";
        case ExportFormat::Pdf:
            return "pdf";
    }
    return "jpg";
}

PdfPageSize pdf_page_size(const CanvasConfig& canvas, bool crosswise) {
    return pdf_page_size(canvas.width_mm, canvas.height_mm, canvas.frame_depth_mm,
                         canvas.back_margin_mm, crosswise);
}

namespace {

PdfPageSize print_pdf_page(const RgbImage& sheet, const PrintFileOptions& options) {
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
            written = pdf_save(path, canvas, print_pdf_page(canvas, options));
            break;
        case ExportFormat::Jpeg:
            written = write_jpeg_file(path, canvas, options);
            break;
        case ExportFormat::Tiff:
            written = tiff_save(path, canvas, options.dpi, options.icc,
                                options.export_config.tiff_compression);
            break;
    }
    if (!written) return export_error(ExportError::Kind::Write, written.error());
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    result.file_size_bytes = ec ? 0 : uint64_t(size);
    return result;
}

}  // namespace tvq

#pragma once

#include <filesystem>
#include <string>

#include "base/result.h"
#include "utils/image.h"

namespace tvq {

class FileSet;

// A page size in points (1/72 inch).
struct PdfPageSize {
    double width_pt = 0;
    double height_pt = 0;
};

// The whole print at its nominal size: the front face plus frame depth and back margin on
// every side; `crosswise` swaps the face's width and height.
PdfPageSize pdf_page_size(double width_mm, double height_mm, double frame_depth_mm,
                          double back_margin_mm, bool crosswise);

// The one-page PDF 1.4 document whose page shows the image, baseline JPEG at quality 95,
// stretched over the whole page. Failure: "JPEG encode for PDF failed: {}".
Result<std::string> pdf_save_buffer(const RgbImage& image, PdfPageSize page);

// Writes pdf_save_buffer to `path`; the file appears only when complete (given a set, it
// joins the set instead). Failures as pdf_save_buffer, or "Write PDF failed: {}" with the
// system's reason.
Status pdf_save(const std::filesystem::path& path, const RgbImage& image, PdfPageSize page,
                FileSet* set = nullptr);

}  // namespace tvq

/*
 * Builds a one-page PDF in memory around a JPEG encoded from the image, and writes it out through
 * an atomic file. pdf_save_buffer appends five objects in number order to one string, noting the
 * byte offset where each starts, then writes the cross-reference table from those offsets. Text
 * inserted before an object must therefore go in before its offset is taken.
 */
#include "codecs/pdf_save.h"

#include <cmath>
#include <new>
#include <span>

#include "codecs/jpeg_save.h"
#include "utils/atomic_file.h"
#include "utils/file_set.h"
#include "utils/numbers.h"

namespace tvq {
namespace {

constexpr int kPdfJpegQuality = 95;

// Numbers in PDF syntax never depend on the locale.
void append_fixed2(std::string& out, double v) {
    out += float_fixed_text(v, 2);
}

// Pads to the ten digits a cross-reference entry needs: 15 becomes 0000000015.
void append_offset(std::string& out, uint64_t v) {
    const std::string digits = uint_text(v);
    if (digits.size() < 10) out.append(10 - digits.size(), '0');
    out += digits;
}

}  // namespace

PdfPageSize pdf_page_size(double width_mm, double height_mm, double frame_depth_mm,
                          double back_margin_mm, bool crosswise) {
    const double a = crosswise ? height_mm : width_mm;
    const double b = crosswise ? width_mm : height_mm;
    const double border = 2.0 * (frame_depth_mm + back_margin_mm);
    // Millimetres to inches to points: a 204 mm side with 20 mm depth and 5 mm margin gives 50 +
    // 204 = 254 mm, so 720 points.
    return {(border + a) / 25.4 * 72.0, (border + b) / 25.4 * 72.0};
}

Result<std::string> pdf_save_buffer(const RgbImage& image, PdfPageSize page) {
    // A page that is not a positive finite size would make a file no reader opens.
    if (!(std::isfinite(page.width_pt) && std::isfinite(page.height_pt) && page.width_pt > 0 &&
          page.height_pt > 0)) {
        return Failure{"Write PDF failed: the page size is not a positive number"};
    }
    // The codec's own encoder at its defaults, in parallel bands.
    JpegSettings settings;
    settings.quality = kPdfJpegQuality;
    auto jpeg = jpeg_encode_bands(image, settings);
    if (!jpeg) return Failure{"JPEG encode for PDF failed: " + jpeg.error()};
    const size_t jpeg_size = jpeg->size();

    // PDF draws an image into the unit square, so the matrix scales that square to the page; q and
    // Q confine the scaling to this image.
    std::string content = "q\n";
    append_fixed2(content, page.width_pt);
    content += " 0 0 ";
    append_fixed2(content, page.height_pt);
    content += " 0 0 cm\n/Img Do\nQ\n";

    std::string pdf;
    try {
        // Takes the one large allocation here, where running out of memory becomes a Failure.
        pdf.reserve(jpeg_size + 2048);
    } catch (const std::bad_alloc&) {
        return Failure{"Write PDF failed: out of memory"};
    }
    size_t offsets[5];
    pdf += "%PDF-1.4\n";
    offsets[0] = pdf.size();
    pdf += "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
    offsets[1] = pdf.size();
    pdf += "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n";
    offsets[2] = pdf.size();
    pdf += "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ";
    append_fixed2(pdf, page.width_pt);
    pdf += ' ';
    append_fixed2(pdf, page.height_pt);
    pdf += "] /Contents 4 0 R /Resources << /XObject << /Img 5 0 R >> >> >>\nendobj\n";
    offsets[3] = pdf.size();
    pdf += "4 0 obj\n<< /Length ";
    append_uint(pdf, content.size());
    pdf += " >>\nstream\n";
    pdf += content;
    // The content ends in its own newline, already counted in /Length, so endstream starts on a
    // fresh line.
    pdf += "endstream\nendobj\n";
    offsets[4] = pdf.size();
    pdf += "5 0 obj\n<< /Type /XObject /Subtype /Image /Width ";
    append_uint(pdf, image.width);
    pdf += " /Height ";
    append_uint(pdf, image.height);
    pdf += " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length ";
    append_uint(pdf, jpeg_size);
    pdf += " >>\nstream\n";
    auto append_bytes = [&pdf](std::span<const uint8_t> bytes) {
        pdf.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    };
    append_bytes(jpeg->header);
    for (const auto& band : jpeg->bands) append_bytes(band.piece());
    // This newline comes after the counted JPEG bytes and is not part of /Length.
    pdf += "\nendstream\nendobj\n";
    const size_t xref = pdf.size();
    // Entry 0 heads the free list, and objects 1 to 5 follow. Every entry must be exactly 20
    // bytes, which is why a space precedes the newline.
    pdf += "xref\n0 6\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        append_offset(pdf, offset);
        pdf += " 00000 n \n";
    }
    pdf += "trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n";
    append_uint(pdf, xref);
    pdf += "\n%%EOF\n";
    return pdf;
}

Status pdf_save(const std::filesystem::path& path, const RgbImage& image, PdfPageSize page,
                FileSet* set) {
    auto pdf = pdf_save_buffer(image, page);
    if (!pdf) return pdf.failure();
    auto file = AtomicFile::create(path);
    // Each step runs only if the one before it succeeded, so a single check below can prefix
    // whichever error came first.
    Status written = file ? file->write(*pdf) : Status(file.failure());
    if (written) written = commit_or_hold(*file, set);
    if (!written) return Failure{"Write PDF failed: " + written.error()};
    return ok_status();
}

}  // namespace tvq

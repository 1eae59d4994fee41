/*
 * Checks the one-page PDF writer from two sides: the exact bytes of the document, and what outside
 * readers make of it. Documents are built in memory with pdf_save_buffer or written to disk with
 * pdf_save, and the two must agree byte for byte. The layout test follows the objects, the
 * cross-reference table and the trailer by offset, while the WritePdf tests hand saved files to
 * qpdf, pdfinfo, pdftoppm and pdfimages. A tool that cannot be started skips the rest of its test,
 * so the checks that need no tool come first.
 */
#include "codecs/pdf_save.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "codecs/jpeg_save.h"
#include "commands/export/print_file.h"
#include "support/fake_context.h"
#include "support/jpeg_fixtures.h"
#include "support/run_program.h"
#include "support/test_images.h"
#include "support/tiny_filesystem.h"
#include "utils/atomic_file.h"

namespace tvq {
namespace {

namespace fs = std::filesystem;

// Depth and back margin count on both sides: 600 + 2 * (25 + 25) = 700 mm wide and 400 + 100 = 500
// mm high, which at 72 points to 25.4 mm gives 1984.25 x 1417.32.
const PdfPageSize kPage = pdf_page_size(600, 400, 25, 25, false);

// Cuts one object out of the document, from its "N 0 obj" line through "endobj" and its newline
// (the 7 added to the end position). An object that is not there gives an empty string, so a
// comparison fails instead of substr throwing.
std::string object_text(const std::string& pdf, int number) {
    const std::string head = std::to_string(number) + " 0 obj\n";
    const size_t at = pdf.find(head);
    if (at == std::string::npos) return {};
    return pdf.substr(at, pdf.find("endobj\n", at) + 7 - at);
}

TEST(PdfPageSize, IsTheWholePrintInPoints) {
    // Reads the size back from the page object of a finished document, so the expected values also
    // pin the rounding to two decimals.
    auto fixed = [](PdfPageSize p) {
        auto doc = pdf_save_buffer(testing::gradient_image(4, 4), p);
        EXPECT_TRUE(doc.ok());
        const std::string page = object_text(*doc, 3);
        const size_t at = page.find("/MediaBox");
        return page.substr(at, page.find(']', at) + 1 - at);
    };
    CanvasConfig canvas;
    canvas.width_mm = 600;
    canvas.height_mm = 400;
    canvas.frame_depth_mm = 25;
    canvas.back_margin_mm = 25;
    canvas.overlap_mm = 7;  // no part of the page
    canvas.output_dpi = 300;
    EXPECT_EQ(fixed(pdf_page_size(canvas, false)), "/MediaBox [0 0 1984.25 1417.32]");
    // The flag swaps the two sides and leaves their lengths as they were.
    EXPECT_EQ(fixed(pdf_page_size(canvas, true)), "/MediaBox [0 0 1417.32 1984.25]");
    EXPECT_EQ(fixed(kPage), "/MediaBox [0 0 1984.25 1417.32]");
    // With no depth or margin the print is the page: 254 mm is 10 inches, so 720 points, and 127
    // mm is 5 inches, so 360.
    EXPECT_EQ(fixed(pdf_page_size(254, 127, 0, 0, false)), "/MediaBox [0 0 720.00 360.00]");
}

TEST(PdfDocument, IsLaidOutByteForByte) {
    const RgbImage img = testing::gradient_image(123, 45);
    auto doc = pdf_save_buffer(img, kPage);
    ASSERT_TRUE(doc.ok()) << doc.error();
    const std::string& pdf = *doc;

    EXPECT_EQ(pdf.substr(0, 9), "%PDF-1.4\n");
    // The header takes 9 bytes and object 1 takes 49, so object 2 starts at 58; its 57 bytes put
    // object 3 at 115. The cross-reference table below must repeat these offsets.
    EXPECT_EQ(pdf.substr(9, 49), "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
    EXPECT_EQ(pdf.substr(58, 57), "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n");
    EXPECT_EQ(object_text(pdf, 3),
              "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 1984.25 1417.32] /Contents "
              "4 0 R /Resources << /XObject << /Img 5 0 R >> >> >>\nendobj\n");
    EXPECT_EQ(pdf.find("3 0 obj\n"), 115u);
    // Length 39 counts the drawing commands with their last newline: 2 for q, 27 for the matrix
    // line, 8 for the Do line and 2 for Q. The matrix scales the image's unit square up to the
    // whole page.
    EXPECT_EQ(object_text(pdf, 4),
              "4 0 obj\n<< /Length 39 >>\nstream\nq\n1984.25 0 0 1417.32 0 0 cm\n/Img Do\nQ\n"
              "endstream\nendobj\n");

    const std::string image = object_text(pdf, 5);
    const std::string prefix =
        "5 0 obj\n<< /Type /XObject /Subtype /Image /Width 123 /Height 45 /ColorSpace "
        "/DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length ";
    ASSERT_EQ(image.substr(0, prefix.size()), prefix);
    // stoul stops at the first character that is not a digit, so it reads just the Length value.
    const size_t length = std::stoul(image.substr(prefix.size()));
    // The marker text is 10 bytes long, so data is the first byte of the JPEG. Checking what
    // follows data + length then proves that Length is exact.
    const size_t data = image.find(">>\nstream\n") + 10;
    EXPECT_EQ(image.substr(data + length), "\nendstream\nendobj\n");
    auto decoded = testing::decode_with_turbojpeg(
        reinterpret_cast<const uint8_t*>(image.data() + data), length);
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.width, 123);
    EXPECT_EQ(decoded.height, 45);
    // JPEG is lossy, so the pixels are held to a mean error and not to equality.
    EXPECT_LT(testing::mean_abs_error(img, decoded.rgb), 4.0);

    // The leading newline keeps the search from matching the end of "startxref", and searching
    // from the back finds the table after the image data.
    const size_t xref = pdf.rfind("\nxref\n") + 1;
    std::string table =
        "xref\n0 6\n0000000000 65535 f \n0000000009 00000 n \n"
        "0000000058 00000 n \n0000000115 00000 n \n";
    // Objects 4 and 5 are looked up instead of written out as constants. Each offset is padded
    // with zeros to ten digits, which keeps an entry at the 20 bytes PDF requires.
    for (int object : {4, 5}) {
        std::string offset = std::to_string(pdf.find(std::to_string(object) + " 0 obj\n"));
        table += std::string(10 - offset.size(), '0') + offset + " 00000 n \n";
    }
    EXPECT_EQ(pdf.substr(xref, table.size()), table);
    // The number after startxref is the offset of the xref keyword itself, and nothing may follow
    // the end marker.
    EXPECT_EQ(pdf.substr(xref + table.size()), "trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n" +
                                                   std::to_string(xref) + "\n%%EOF\n");
}

TEST(PdfDocument, RefusesWhatCannotBeAPage) {
    // A picture without pixels is reported under the encoder's prefix, an impossible page size
    // under the writer's own, so the message tells which input was at fault.
    auto empty = pdf_save_buffer(RgbImage::black(0, 3), kPage);
    ASSERT_FALSE(empty.ok());
    EXPECT_TRUE(empty.error().starts_with("JPEG encode for PDF failed: ")) << empty.error();
    // Zero, negative, NaN and infinite sides are each paired with a valid one, so either side
    // alone must be enough to refuse the page.
    for (PdfPageSize bad : {PdfPageSize{0, 100}, PdfPageSize{100, -1}, PdfPageSize{NAN, 100},
                            PdfPageSize{100, INFINITY}}) {
        auto doc = pdf_save_buffer(testing::gradient_image(4, 4), bad);
        ASSERT_FALSE(doc.ok());
        EXPECT_TRUE(doc.error().starts_with("Write PDF failed: ")) << doc.error();
    }
}

TEST(WritePdf, ReadersAcceptThePageAndShowTheImage) {
    testing::TempDir dir;
    const auto path = dir / "print.pdf";
    const RgbImage img = testing::gradient_image(160, 120);
    ASSERT_TRUE(pdf_save(path, img, pdf_page_size(100, 80, 10, 5, false)).ok());
    EXPECT_EQ(read_file(path).value(),
              pdf_save_buffer(img, pdf_page_size(100, 80, 10, 5, false)).value());

    auto check = testing::run_program({"qpdf", "--check", path.string()});
    if (!check.started) GTEST_SKIP() << "qpdf is not installed";
    EXPECT_EQ(check.exit_code, 0) << check.out;
    EXPECT_NE(check.out.find("No syntax or stream encoding errors found"), std::string::npos)
        << check.out;

    auto info = testing::run_program({"pdfinfo", path.string()});
    if (!info.started) GTEST_SKIP() << "poppler-utils is not installed";
    // 100 + 2 * (10 + 5) = 130 mm is 368.50 points and 80 + 30 = 110 mm is 311.81; pdfinfo drops
    // the trailing zero of the first.
    EXPECT_NE(info.out.find("Page size:       368.5 x 311.81 pts"), std::string::npos) << info.out;

    // Rendered back at the image's own pixel size, the page is the image.
    const auto out_prefix = dir / "page";
    auto render = testing::run_program({"pdftoppm", "-singlefile", "-scale-to-x", "160",
                                        "-scale-to-y", "120", path.string(), out_prefix.string()});
    ASSERT_EQ(render.exit_code, 0);
    const std::string ppm = read_file(dir / "page.ppm").value();
    const std::string header = "P6\n160 120\n255\n";
    ASSERT_EQ(ppm.substr(0, header.size()), header);
    const std::vector<uint8_t> rgb(ppm.begin() + header.size(), ppm.end());
    EXPECT_LT(testing::mean_abs_error(img, rgb), 8.0);
}

TEST(WritePdf, ALargeImageIsEmbeddedInBandsThatReadersDecode) {
    // 1800 x 1300: three bands of 640 rows, so the embedded JPEG has restart markers.
    const RgbImage img = testing::gradient_image(1800, 1300);
    auto banded = jpeg_encode_bands(img, JpegSettings{});
    ASSERT_TRUE(banded.ok());
    // With a single band the rest of the test would say nothing about how bands are joined.
    ASSERT_GT(banded->bands.size(), 1u);
    testing::TempDir dir;
    const auto path = dir / "bands.pdf";
    ASSERT_TRUE(pdf_save(path, img, pdf_page_size(600, 400, 40, 50, false)).ok());
    const std::string pdf = read_file(path).value();
    const std::vector<uint8_t> expected = banded->joined();
    const std::string jpeg(expected.begin(), expected.end());
    // The joined bands must stand in the file unchanged, directly between the stream keywords.
    EXPECT_NE(pdf.find(">>\nstream\n" + jpeg + "\nendstream\n"), std::string::npos);
    // The serial encode's pixels.
    EXPECT_EQ(testing::turbojpeg_rgb(expected),
              testing::turbojpeg_rgb(jpeg_encode_baseline(img, 95).value()));

    auto check = testing::run_program({"qpdf", "--check", path.string()});
    if (!check.started) GTEST_SKIP() << "qpdf is not installed";
    EXPECT_EQ(check.exit_code, 0) << check.out;
    auto extracted =
        testing::run_program({"pdfimages", "-j", path.string(), (dir / "image").string()});
    if (!extracted.started) GTEST_SKIP() << "poppler-utils is not installed";
    // With -j, pdfimages copies a JPEG stream out without encoding it again, so the bytes can be
    // compared exactly.
    EXPECT_EQ(read_file(dir / "image-000.jpg").value(), jpeg);
    auto render =
        testing::run_program({"pdftoppm", "-singlefile", "-scale-to-x", "1800", "-scale-to-y",
                              "1300", path.string(), (dir / "page").string()});
    ASSERT_EQ(render.exit_code, 0);
    const std::string ppm = read_file(dir / "page.ppm").value();
    const std::string header = "P6\n1800 1300\n255\n";
    ASSERT_EQ(ppm.substr(0, header.size()), header);
    // Rendered at the image's own pixel size, the page shows the image (a band out of place
    // or a misread marker would show as stripes of garbage).
    EXPECT_LT(testing::mean_abs_error(img, {ppm.begin() + header.size(), ppm.end()}), 8.0);
}

TEST(WritePdf, FailuresLeaveNoFile) {
    testing::TempDir dir;
    const RgbImage img = testing::gradient_image(16, 16);
    auto missing = pdf_save(dir / "no" / "such" / "print.pdf", img, kPage);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), "Write PDF failed: No such file or directory (os error 2)");
    auto empty = pdf_save(dir / "empty.pdf", RgbImage::black(5, 0), kPage);
    ASSERT_FALSE(empty.ok());
    // An empty directory shows that neither a print nor a temporary file was left by the two
    // failures.
    EXPECT_EQ(testing::names_in(dir.path()).size(), 0u);

    testing::TinyFileSystem disk(64);
    if (!disk.available()) GTEST_SKIP() << disk.why();
    RgbImage noise = RgbImage::uninitialized(400, 400);
    uint32_t state = 3;
    // The top byte of a wrapping 32-bit generator gives the same noise on each run. Noise
    // compresses badly, so the JPEG of these 480,000 samples outgrows the small disk.
    for (auto& s : noise.samples) s = uint8_t((state = state * 1664525u + 1013904223u) >> 24);
    auto full = pdf_save(disk / "print.pdf", noise, kPage);
    ASSERT_FALSE(full.ok());
    EXPECT_EQ(full.error(), "Write PDF failed: No space left on device (os error 28)");
    EXPECT_EQ(testing::names_in(disk.path()).size(), 0u);
}

}  // namespace
}  // namespace tvq

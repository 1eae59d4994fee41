/*
 * Runs whole exports with export_canvas_file on small sources and reads the written files back to
 * check size, resolution, profile and pixels. A typical test takes small_job, changes a few fields
 * and passes it to run, which records the reported steps and can raise the cancel flag inside one
 * of them; result_of then unwraps the outcome. Expected pixels come from plain arithmetic or from
 * HandSheet, which works the sheet out without the export code. Samples are compared on TIFF
 * output, which keeps them exactly. Refusals, cancellation and the marks in the back margin, edge
 * label and logo, are covered too.
 */
#include "commands/export/export_pipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <utility>
#include <vector>

#include "codecs/jpeg_load.h"
#include "codecs/jpeg_save.h"
#include "codecs/pdf_save.h"
#include "codecs/source_profile.h"
#include "commands/export/print_file.h"
#include "processing/quarter_turn.h"
#include "support/fake_context.h"
#include "support/image_files.h"
#include "support/image_fixtures.h"
#include "support/print_files.h"
#include "support/run_program.h"
#include "support/test_images.h"

namespace tvq {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// A JPEG source, optionally with the sRGB profile and a comment segment.
fs::path write_source(const fs::path& path, const RgbImage& image, bool with_icc = true,
                      const std::string& comment = "") {
    std::vector<uint8_t> jpeg = testing::encode_jpeg(image, 95);
    if (with_icc) jpeg = embed_icc_profile(jpeg, builtin_srgb_profile());
    if (!comment.empty()) {
        // A segment's length field counts its own two bytes but not the marker, high byte first.
        // The 40-character order comment used below gives 42, so that segment starts FF FE 00 2A.
        const size_t length = comment.size() + 2;
        std::vector<uint8_t> segment = {0xFF, 0xFE, uint8_t(length >> 8), uint8_t(length)};
        segment.insert(segment.end(), comment.begin(), comment.end());
        // Offset 2 is just past the start-of-image marker, which has to stay first. The profile is
        // already embedded at this point, so the comment ends up ahead of it.
        jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
    }
    EXPECT_TRUE(testing::write_bytes(path, jpeg));
    return path;
}

// 100 x 75 mm face, frame 10, overlap 2, back margin 8: a 400 x 300 source gives 96 dpi.
ExportJob small_job(const fs::path& source, const fs::path& output, ExportFormat format) {
    ExportJob job;
    job.image_path = source.string();
    job.print.output = output.string();
    job.print.canvas.width_mm = 100;
    job.print.canvas.height_mm = 75;
    job.print.canvas.frame_depth_mm = 10;
    job.print.canvas.overlap_mm = 2;
    job.print.canvas.back_margin_mm = 8;
    // An upper bound: the source gives less, 300 px over 79 mm being 96 dpi.
    job.print.canvas.output_dpi = 300;
    job.print.export_config.format = format;
    job.print.export_config.jpeg_quality = 90;
    job.print.export_config.tiff_compression = false;
    // This label is off by default, so the bottom margin stays white unless a test or the source
    // turns it on.
    job.print.label = default_edge_label_config();
    job.file_name = source.filename().string();
    return job;
}

struct ExportRun {
    Result<ExportResult, ExportError> outcome;
    std::vector<std::pair<uint32_t, std::string>> steps;
};

// Step 0 is not among the reported ones, so the default cancel_at_step raises nothing. The flag is
// stored inside the callback, before the export goes on, which makes the stopping point exact. The
// Cancelled error is just a start value for outcome and is replaced by the export's own result.
ExportRun run(const ExportJob& job, std::atomic<bool>* cancel = nullptr,
              uint32_t cancel_at_step = 0) {
    ExportRun r{export_error(ExportError::Kind::Cancelled), {}};
    r.outcome = export_canvas_file(job, cancel, [&](uint32_t step, std::string_view label) {
        r.steps.emplace_back(step, std::string(label));
        if (cancel && step == cancel_at_step) cancel->store(true);
    });
    return r;
}

// A failed export fails the test here but still returns an empty result, so the caller runs on
// with zero sizes. Tests that walk through pixels therefore assert the sizes first.
ExportResult result_of(const ExportRun& r) {
    if (!r.outcome) {
        ADD_FAILURE() << r.outcome.error();
        return {};
    }
    return r.outcome.value();
}

TEST(ExportPipelineTest, EveryFormatWritesAPrintFileThatReadersAccept) {
    TempDir dir;
    const fs::path source = write_source(dir / "photo.jpg", testing::gradient_image(400, 300));
    for (ExportFormat format : {ExportFormat::Jpeg, ExportFormat::Tiff, ExportFormat::Pdf}) {
        const fs::path out =
            dir / (std::string("print.") + std::string(export_file_extension(format)));
        SCOPED_TRACE(out.string());
        const ExportRun r = run(small_job(source, out, format));
        const ExportResult res = result_of(r);
        // 104 x 79 mm of picture at 96 dpi is 393 x 299 px; the wrap adds 30 px and the
        // back margin 30 px on each side.
        EXPECT_EQ(res.output_path, out.string());
        EXPECT_EQ(res.width_px, 393u + 60 + 60);
        EXPECT_EQ(res.height_px, 299u + 60 + 60);
        EXPECT_EQ(res.file_size_bytes, fs::file_size(out));
        EXPECT_EQ(res.format, export_format_label(format));
        // Step 1 is missing here: export_canvas_file begins its reports with 2.
        const std::vector<std::pair<uint32_t, std::string>> steps = {{2, "Skalieren & Wrap…"},
                                                                     {3, "Marker & Beschriftung…"},
                                                                     {4, "Datei schreiben…"},
                                                                     {5, "Abgeschlossen"}};
        EXPECT_EQ(r.steps, steps);

        if (format == ExportFormat::Jpeg) {
            const auto bytes = testing::read_bytes(out);
            const auto decoded = testing::decode_with_turbojpeg(bytes);
            ASSERT_TRUE(decoded.ok);
            EXPECT_EQ(uint32_t(decoded.width), res.width_px);
            EXPECT_EQ(uint32_t(decoded.height), res.height_px);
            EXPECT_EQ(decoded.subsampling, TJSAMP_420);
            EXPECT_EQ(testing::jfif_dpi(bytes), 96u);
            EXPECT_TRUE(testing::has_icc_segment(bytes));
        } else if (format == ExportFormat::Tiff) {
            const auto tiff = testing::read_tiff_print(out);
            ASSERT_TRUE(tiff);
            EXPECT_EQ(tiff->image.width, res.width_px);
            EXPECT_EQ(tiff->image.height, res.height_px);
            EXPECT_EQ(tiff->x_resolution, 96.0f);
            EXPECT_TRUE(tiff->has_icc);
        } else {
            auto check = testing::run_program({"qpdf", "--check", out.string()});
            // Where the tool cannot be started, the rest of the PDF check is skipped and the test
            // can still pass.
            if (!check.started) continue;
            EXPECT_EQ(check.exit_code, 0) << check.out;
            auto info = testing::run_program({"pdfinfo", out.string()});
            if (!info.started) continue;
            // The page is the canvas at its nominal size: (100 + 2 x 18) x (75 + 2 x 18) mm.
            EXPECT_NE(info.out.find("Page size:       385.51 x 314.65 pts"), std::string::npos)
                << info.out;
        }
    }
}

// The page a PDF print names, in points, read from the document's text.
std::pair<double, double> pdf_media_box(const fs::path& path) {
    const auto bytes = testing::read_bytes(path);
    // Takes the first match in the raw bytes, so the page entry must be stored uncompressed and
    // spelled just like key. A missing entry yields 0 x 0, which the callers' comparisons reject.
    const std::string text(bytes.begin(), bytes.end());
    const std::string key = "/MediaBox [0 0 ";
    const size_t at = text.find(key);
    if (at == std::string::npos) return {0, 0};
    double width = 0, height = 0;
    const char* p = text.c_str() + at + key.size();
    char* end = nullptr;
    width = std::strtod(p, &end);
    // strtod has left end behind the first number, and it skips the space before the second.
    height = std::strtod(end, nullptr);
    return {width, height};
}

TEST(ExportPipelineTest, ACalibratedPdfPageIsThePrintsCalibratedSize) {
    // A material that shrinks 5 % along the roll and 2 % across: the print is made larger by
    // the factors, and the PDF's page must grow with it, as the JPEG's resolution says it does;
    // a page of the nominal size would print it back at the uncalibrated size.
    TempDir dir;
    const fs::path source = write_source(dir / "photo.jpg", testing::gradient_image(400, 300));
    for (bool crosswise : {false, true}) {
        SCOPED_TRACE(crosswise ? "crosswise" : "lengthwise");
        ExportJob job = small_job(source, dir / "print.jpg", ExportFormat::Jpeg);
        job.print.factor_length = 1.05;
        job.print.factor_width = 1.02;
        job.print.crosswise = crosswise;
        // The JPEG run supplies both the pixel size and the resolution against which the PDF of
        // the same job is measured.
        const ExportResult jpeg = result_of(run(job));
        const std::optional<uint32_t> dpi =
            testing::jfif_dpi(testing::read_bytes(dir / "print.jpg"));
        ASSERT_TRUE(dpi);
        job.print.output = (dir / "print.pdf").string();
        job.print.export_config.format = ExportFormat::Pdf;
        const ExportResult pdf = result_of(run(job));
        EXPECT_EQ(std::make_pair(pdf.width_px, pdf.height_px),
                  std::make_pair(jpeg.width_px, jpeg.height_px));
        const auto [width_pt, height_pt] = pdf_media_box(dir / "print.pdf");
        // Lengthwise the sheet is 401 + 4 x 31 = 525 px wide. At 96 dpi that is 393.75 pt, well
        // off the 385.51 pt of the nominal page.
        EXPECT_NEAR(width_pt, jpeg.width_px * 72.0 / *dpi, 0.01);
        EXPECT_NEAR(height_pt, jpeg.height_px * 72.0 / *dpi, 0.01);
    }
    // Without a calibration the page stays the canvas at its nominal size.
    const ExportResult plain =
        result_of(run(small_job(source, dir / "plain.pdf", ExportFormat::Pdf)));
    // A failed export would show as width 0 here, before its page is read.
    EXPECT_GT(plain.width_px, 0u);
    const auto [width_pt, height_pt] = pdf_media_box(dir / "plain.pdf");
    EXPECT_NEAR(width_pt, 385.51, 0.005);
    EXPECT_NEAR(height_pt, 314.65, 0.005);
}

TEST(ExportPipelineTest, ASourceWithoutProfileGivesFilesWithout) {
    TempDir dir;
    // No profile goes in, and the export must not add a default of its own: the prints would then
    // claim a colour space that the source does not state.
    const fs::path source =
        write_source(dir / "plain.jpg", testing::gradient_image(400, 300), false);
    ASSERT_TRUE(run(small_job(source, dir / "a.jpg", ExportFormat::Jpeg)).outcome.ok());
    EXPECT_FALSE(testing::has_icc_segment(testing::read_bytes(dir / "a.jpg")));
    ASSERT_TRUE(run(small_job(source, dir / "a.tiff", ExportFormat::Tiff)).outcome.ok());
    EXPECT_FALSE(testing::read_tiff_print(dir / "a.tiff")->has_icc);
}

TEST(ExportPipelineTest, ALargeJpegPrintedSmallPrintsExactlyAsItsOwnPixelsWouldAsPng) {
    // 1600 x 1200 on the 100 x 75 mm face at 72 dpi: the picture is under a quarter of the
    // crop on both axes. The JPEG is still decoded in full (read as it is decoded), so its
    // print is sample for sample the print of the same pixels given as a PNG.
    TempDir dir;
    RgbImage smooth = RgbImage::uninitialized(1600, 1200);
    for (uint32_t y = 0; y < smooth.height; ++y) {
        for (uint32_t x = 0; x < smooth.width; ++x) {
            uint8_t* p = smooth.at(x, y);
            // Red and green span 38 to 218, within a byte, and blue ends at (1599 + 1199) / 16 =
            // 174, so no channel wraps around and the picture stays smooth.
            p[0] = uint8_t(std::lround(128 + 90 * std::sin(x / 60.0)));
            p[1] = uint8_t(std::lround(128 + 90 * std::cos(y / 45.0)));
            p[2] = uint8_t((x + y) / 16);
        }
    }
    // The profile is left out, so that the comparison rests on the pixels.
    const fs::path jpeg = write_source(dir / "large.jpg", smooth, false);
    // The reference starts from exactly the pixels the JPEG holds.
    const auto decoded = jpeg_load(testing::read_bytes(jpeg), 1);
    ASSERT_TRUE(decoded.ok());
    const fs::path png = dir / "large.png";
    ASSERT_TRUE(testing::write_png(png, decoded.value()));
    ExportJob a = small_job(jpeg, dir / "scaled.tiff", ExportFormat::Tiff);
    ExportJob b = small_job(png, dir / "full.tiff", ExportFormat::Tiff);
    for (ExportJob* job : {&a, &b}) {
        job->print.canvas.output_dpi = 72;
        // The crop has the face's 4:3 shape. Its 1400 x 1050 px meet a picture of 295 x 224 px at
        // 72 dpi, so each side shrinks by about 4.7.
        job->crop = CropRect{100, 60, 1400, 1050};
    }
    const ExportResult ra = result_of(run(a));
    const ExportResult rb = result_of(run(b));
    // The loop below indexes both sample arrays by the length of one, so the sizes must agree
    // first.
    ASSERT_EQ(ra.width_px, rb.width_px);
    ASSERT_EQ(ra.height_px, rb.height_px);
    const auto scaled = testing::read_tiff_print(dir / "scaled.tiff");
    const auto full = testing::read_tiff_print(dir / "full.tiff");
    ASSERT_TRUE(scaled && full);
    double sum = 0;
    int worst = 0;
    for (size_t i = 0; i < full->image.samples.size(); ++i) {
        const int d = std::abs(int(scaled->image.samples[i]) - int(full->image.samples[i]));
        sum += d;
        worst = std::max(worst, d);
    }
    // A sum of 0 already rules out any difference. The worst value helps when this fails, as it
    // tells a slight shift everywhere from a few bad samples.
    EXPECT_EQ(sum, 0);
    EXPECT_EQ(worst, 0);
}

TEST(ExportPipelineTest, TheSheetIsWhiteAroundTheWrappedPicture) {
    TempDir dir;
    const Rgb green{10, 200, 30};
    const fs::path source = dir / "green.png";
    ASSERT_TRUE(testing::write_png(source, to_decoded(testing::filled(300, 300, green))));
    ExportJob job = small_job(source, dir / "sheet.tiff", ExportFormat::Tiff);
    // 100 x 100 mm, no overlap: 300 px over 100 mm gives 76 dpi, limited to 72.
    job.print.canvas.width_mm = 100;
    job.print.canvas.height_mm = 100;
    // With no overlap the wrap is the full 10 mm frame, the same width as the back margin.
    job.print.canvas.overlap_mm = 0;
    job.print.canvas.back_margin_mm = 10;
    job.print.canvas.output_dpi = 72;
    job.print.canvas.wrap_method = WrapMethod::solid_color("#ff0000");
    const ExportResult res = result_of(run(job));
    // Picture 283 px, wrap 28 px, back margin 28 px.
    ASSERT_EQ(res.width_px, 283u + 56 + 56);
    const auto tiff = testing::read_tiff_print(dir / "sheet.tiff");
    ASSERT_TRUE(tiff);
    const RgbImage& img = tiff->image;
    const Rgb white{255, 255, 255}, red{255, 0, 0};
    // Along a row through the picture the sheet runs white 0 to 27, red 28 to 55, green 56 to 338,
    // red 339 to 366 and white 367 to 394. The samples sit on both sides of each edge, so a shift
    // by one pixel shows.
    EXPECT_EQ(testing::pixel(img, 0, 0), white);
    EXPECT_EQ(testing::pixel(img, 27, 200), white);
    EXPECT_EQ(testing::pixel(img, 28, 200), red);
    EXPECT_EQ(testing::pixel(img, 55, 200), red);
    EXPECT_EQ(testing::pixel(img, 56, 200), green);
    EXPECT_EQ(testing::pixel(img, 200, 200), green);
    EXPECT_EQ(testing::pixel(img, 338, 338), green);
    EXPECT_EQ(testing::pixel(img, 339, 338), red);
    EXPECT_EQ(testing::pixel(img, 366, 366), red);
    EXPECT_EQ(testing::pixel(img, 367, 366), white);
    EXPECT_EQ(testing::pixel(img, 394, 394), white);
}

TEST(ExportPipelineTest, CrosswiseTurnsTheFinishedSheetAQuarterClockwise) {
    TempDir dir;
    const fs::path source = write_source(dir / "photo.jpg", testing::gradient_image(400, 300));
    ExportJob job = small_job(source, dir / "long.tiff", ExportFormat::Tiff);
    // Marks are switched on so that the comparison also proves that they turn with the picture.
    job.print.export_config.include_markers = true;
    job.print.markers.show_cut_lines = true;
    job.print.markers.line_width = 0.5;
    const ExportResult lengthwise = result_of(run(job));
    // Without a calibration the sheet before the turn is the same in both runs. With unequal
    // factors the stretch would fall on the other axis, and the comparison at the end would not
    // hold.
    job.print.crosswise = true;
    job.print.output = (dir / "cross.tiff").string();
    const ExportResult crosswise = result_of(run(job));
    EXPECT_LT(crosswise.width_px, crosswise.height_px);
    EXPECT_EQ(crosswise.width_px, lengthwise.height_px);
    const auto a = testing::read_tiff_print(dir / "long.tiff");
    const auto b = testing::read_tiff_print(dir / "cross.tiff");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(b->image.width, crosswise.width_px);
    EXPECT_EQ(quarter_turn_clockwise(a->image).samples, b->image.samples);
}

// The sheet a 40 x 30 source gives when every size is a whole number of pixels at 72 dpi,
// worked out pixel by pixel from the wrap rules: white back margin, then the wrapped picture.
struct HandSheet {
    RgbImage source;
    WrapMethod wrap;
    uint32_t border;  // the wrap's width on each side
    uint32_t back;

    // With border 3 and back 2 a 40 x 30 source gives a 50 x 40 sheet; with no border it gives 44
    // x 34.
    uint32_t width() const { return source.width + 2 * (border + back); }
    uint32_t height() const { return source.height + 2 * (border + back); }

    Rgb src(int64_t x, int64_t y) const { return testing::pixel(source, uint32_t(x), uint32_t(y)); }

    // Mean of the source's w x h block at (x0, y0), each channel rounded down.
    Rgb mean(uint32_t x0, uint32_t y0, uint32_t w, uint32_t h) const {
        uint64_t sum[3] = {0, 0, 0};
        for (uint32_t y = y0; y < y0 + h; ++y) {
            for (uint32_t x = x0; x < x0 + w; ++x) {
                const Rgb c = testing::pixel(source, x, y);
                sum[0] += c.r;
                sum[1] += c.g;
                sum[2] += c.b;
            }
        }
        const uint64_t n = uint64_t(w) * h;
        return Rgb{uint8_t(sum[0] / n), uint8_t(sum[1] / n), uint8_t(sum[2] / n)};
    }

    Rgb lengthwise(uint32_t x, uint32_t y) const {
        // Signed on purpose: positions left of or above the picture become negative, where an
        // unsigned subtraction would wrap around to huge numbers.
        const int64_t w = source.width, h = source.height, m = border;
        if (x < back || y < back || x >= back + w + 2 * m || y >= back + h + 2 * m) {
            return Rgb{255, 255, 255};
        }
        // u and v count from the picture's top left corner. With back 2 and m 3, x = 4 gives u =
        // -1, the border column next to the picture.
        const int64_t u = int64_t(x) - back - m, v = int64_t(y) - back - m;
        const bool in_u = u >= 0 && u < w, in_v = v >= 0 && v < h;
        if (in_u && in_v) return src(u, v);
        // The edge pixel is repeated: -1 gives 0 and -3 gives 2; for n = 40, 40 gives 39 and 42
        // gives 37. The result stays in range as long as the border is no wider than the picture.
        auto mirror = [](int64_t i, int64_t n) {
            return i < 0 ? -1 - i : i >= n ? 2 * n - 1 - i : i;
        };
        auto clamp = [](int64_t i, int64_t n) { return std::clamp<int64_t>(i, 0, n - 1); };
        switch (wrap.kind) {
            case WrapMethod::Kind::Mirror:
                // Corners need no case of their own: each coordinate is reflected by itself, and
                // one that is in range passes unchanged.
                return src(mirror(u, w), mirror(v, h));
            case WrapMethod::Kind::Stretch:
                return src(clamp(u, w), clamp(v, h));
            case WrapMethod::Kind::SolidColor:
                // Must agree with the colour string of the solid colour case in the test below.
                return Rgb{255, 128, 0};  // #FF8000
            case WrapMethod::Kind::AverageColor: {
                // One strip width serves all four sides and is taken from the picture's width: for
                // 40 px and m 3 it is min(3, max(1, 4)) = 3. Without a border no pixel gets this
                // far, so m is above 0 and mean does not divide by zero.
                const auto s = uint32_t(std::min<int64_t>(m, std::max<int64_t>(1, w / 10)));
                const Rgb left = mean(0, 0, s, uint32_t(h)),
                          right = mean(uint32_t(w) - s, 0, s, uint32_t(h));
                const Rgb top = mean(0, 0, uint32_t(w), s),
                          bottom = mean(0, uint32_t(h) - s, uint32_t(w), s);
                if (in_v) return u < 0 ? left : right;
                if (in_u) return v < 0 ? top : bottom;
                // A corner is the mean of the four side means, which are already rounded down, so
                // it is rounded twice. The sums are made as int, so they do not overflow a byte
                // before the division.
                return Rgb{uint8_t((left.r + right.r + top.r + bottom.r) / 4),
                           uint8_t((left.g + right.g + top.g + bottom.g) / 4),
                           uint8_t((left.b + right.b + top.b + bottom.b) / 4)};
            }
            case WrapMethod::Kind::ImageWrap:
                // The picture itself covers the frame, so border is 0 and each pixel is either
                // white or picture. Arriving here is reported as a failure.
                break;
        }
        ADD_FAILURE() << "no border expected at " << x << ", " << y;
        return {};
    }

    // Turned a quarter clockwise: column X, row Y shows the lengthwise sheet's pixel at
    // column Y, row (height - 1 - X).
    Rgb crosswise(uint32_t x, uint32_t y) const { return lengthwise(y, height() - 1 - x); }
};

TEST(ExportPipelineTest, EveryWrapMethodPlacesEachPixelWhereTheRulesSay) {
    TempDir dir;
    const RgbImage image = testing::generated(40, 30, [](uint32_t x, uint32_t y) {
        // Red grows with x alone up to 39 x 6 + 1 = 235, green with y alone up to 233, and blue
        // stays at 204 or less. No value wraps, so no two pixels are alike and a misplaced one
        // shows.
        return Rgb{uint8_t(x * 6 + 1), uint8_t(y * 8 + 1), uint8_t((x + y) * 3)};
    });
    const fs::path source = dir / "pattern.png";
    ASSERT_TRUE(testing::write_png(source, to_decoded(image)));
    // One pixel at 72 dpi in millimetres; the whole source is the crop, and it spans the
    // picture (face plus the extra on each side) at exactly 72 dpi, so the scaling keeps it.
    const double u = 25.4 / 72;
    struct Case {
        const char* name;
        WrapMethod wrap;
        // Given in pixels, which u turns into millimetres. The expected border is frame minus
        // overlap, or 0 when that is negative; the image wrap has none.
        double frame_px, overlap_px;
        uint32_t border;
    } cases[] = {
        {"mirror", WrapMethod::mirror(), 4, 1, 3},
        {"stretch", WrapMethod::stretch(), 4, 1, 3},
        {"solid colour", WrapMethod::solid_color("#FF8000"), 4, 1, 3},
        {"average colour", WrapMethod::average_color(), 4, 1, 3},
        {"image wrap", WrapMethod::image_wrap(), 4, 1, 0},
        {"frame shallower than the overlap", WrapMethod::mirror(), 1, 2, 0},
    };
    for (const Case& c : cases) {
        for (bool crosswise : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (crosswise ? ", crosswise" : ", lengthwise"));
            ExportJob job = small_job(source, dir / "hand.tiff", ExportFormat::Tiff);
            // The picture spans the face plus this extra on both sides, so the face is made
            // smaller by as much: 38 x 28 px for an overlap of 1, 32 x 22 px for the image wrap's
            // frame of 4.
            const double extra =
                c.wrap.kind == WrapMethod::Kind::ImageWrap ? c.frame_px : c.overlap_px;
            job.print.canvas.width_mm = (40 - 2 * extra) * u;
            job.print.canvas.height_mm = (30 - 2 * extra) * u;
            job.print.canvas.frame_depth_mm = c.frame_px * u;
            job.print.canvas.overlap_mm = c.overlap_px * u;
            job.print.canvas.back_margin_mm = 2 * u;
            job.print.canvas.wrap_method = c.wrap;
            // Given outright, because 38 x 28 is not 4:3: an automatic crop to the face's aspect
            // would cut the height from 30 to 29 px, and the scaling would no longer keep the
            // pixels.
            job.crop = CropRect{0, 0, 40, 30};
            // Feathering changes a mirrored print, and HandSheet does not reproduce it.
            job.print.feather = 0;
            job.print.crosswise = crosswise;
            const HandSheet sheet{image, c.wrap, c.border, 2};

            const ExportResult res = result_of(run(job));
            const uint32_t w = crosswise ? sheet.height() : sheet.width();
            const uint32_t h = crosswise ? sheet.width() : sheet.height();
            ASSERT_EQ(res.width_px, w);
            ASSERT_EQ(res.height_px, h);
            const auto tiff = testing::read_tiff_print(dir / "hand.tiff");
            ASSERT_TRUE(tiff);
            EXPECT_EQ(tiff->x_resolution, 72.0f);
            ASSERT_EQ(tiff->image.width, w);
            ASSERT_EQ(tiff->image.height, h);
            uint32_t wrong = 0;
            for (uint32_t y = 0; y < h; ++y) {
                for (uint32_t x = 0; x < w; ++x) {
                    const Rgb want = crosswise ? sheet.crosswise(x, y) : sheet.lengthwise(x, y);
                    const Rgb got = testing::pixel(tiff->image, x, y);
                    // The count goes up for each mismatch, but just the first three are printed,
                    // so a shifted sheet does not flood the log.
                    if (!(got == want) && ++wrong <= 3) {
                        ADD_FAILURE()
                            << "at " << x << ", " << y << ": " << ::testing::PrintToString(got)
                            << " instead of " << ::testing::PrintToString(want);
                    }
                }
            }
            EXPECT_EQ(wrong, 0u);
        }
    }
}

TEST(ExportPipelineTest, RefusalsWriteNothing) {
    TempDir dir;
    const fs::path source = write_source(dir / "photo.jpg", testing::gradient_image(400, 300));
    // A JPEG under a .heic name, refused although the same bytes are accepted as photo.jpg. It
    // doubles as the copy against which the source is compared at the end.
    ASSERT_TRUE(testing::write_bytes(dir / "photo.heic", testing::read_bytes(source)));
    struct Case {
        const char* name;
        std::function<void(ExportJob&)> change;
        const char* message_start;
    } cases[] = {
        {"zero width",
         [](ExportJob& j) {
             j.crop = CropRect{0, 0, 0, 100};
         },
         "Crop area is invalid"},
        {"past the edge",
         [](ExportJob& j) {
             // x + width is 401 on a source 400 px wide, one past the edge.
             j.crop = CropRect{1, 0, 400, 100};
         },
         "Crop area is invalid"},
        {"no face", [](ExportJob& j) { j.print.canvas.width_mm = 0; }, "Crop area is invalid"},
        {"too large", [](ExportJob& j) { j.print.canvas.back_margin_mm = 20000; },
         "Canvas too large: "},
        {"missing source", [&](ExportJob& j) { j.image_path = (dir / "none.jpg").string(); },
         "Failed to open image: "},
        {"heic", [&](ExportJob& j) { j.image_path = (dir / "photo.heic").string(); },
         "Failed to open image: "},
        {"no folder", [&](ExportJob& j) { j.print.output = (dir / "no" / "out.jpg").string(); },
         "Failed to write file: "},
        {"own source", [&](ExportJob& j) { j.print.output = (dir / "." / "photo.jpg").string(); },
         "Failed to write file: the output file is the source image itself"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExportJob job = small_job(source, dir / "out.jpg", ExportFormat::Jpeg);
        c.change(job);
        const ExportRun r = run(job);
        const ExportError* e = r.outcome.ok() ? nullptr : &r.outcome.failure();
        ASSERT_TRUE(e);
        EXPECT_EQ(e->message().rfind(c.message_start, 0), 0u) << e->message();
        // In this case the output path is the source, which exists and must go on existing. The
        // "." inside that path shows that the two are recognised as one file even when spelled
        // differently.
        if (c.name != std::string("own source")) {
            EXPECT_FALSE(fs::exists(job.print.output));
        }
    }
    EXPECT_EQ(testing::read_bytes(source), testing::read_bytes(dir / "photo.heic"))
        << "the source is untouched";
}

TEST(ExportPipelineTest, ATiffMayBeLongerThanAJpegCanBe) {
    // A 40 m x 4 cm strip at 72 dpi: 113,386 px long, beyond JPEG's 65,500.
    TempDir dir;
    // 1000 px over 40 m is less than 1 dpi and gets raised to 72, so 40,000 mm make 113,386 px and
    // 40 mm make 113.
    const fs::path source = write_source(dir / "strip.jpg", testing::gradient_image(1000, 1));
    for (bool crosswise : {false, true}) {
        for (ExportFormat format : {ExportFormat::Tiff, ExportFormat::Jpeg, ExportFormat::Pdf}) {
            const fs::path out =
                dir / (std::string("print.") + std::string(export_file_extension(format)));
            SCOPED_TRACE(out.string());
            ExportJob job = small_job(source, out, format);
            job.print.canvas.width_mm = 40000;
            job.print.canvas.height_mm = 40;
            // With no frame, overlap or back margin the canvas is the picture alone, so the sizes
            // below are the scaled strip's own.
            job.print.canvas.frame_depth_mm = 0;
            job.print.canvas.overlap_mm = 0;
            job.print.canvas.back_margin_mm = 0;
            job.print.export_config.tiff_compression = crosswise;  // both TIFF writers
            job.print.crosswise = crosswise;
            const ExportRun r = run(job);
            if (format != ExportFormat::Tiff) {
                ASSERT_FALSE(r.outcome.ok());
                // Both orientations expect the same text, so the size in the message is the one
                // before the turn.
                EXPECT_EQ(r.outcome.error(),
                          "Canvas too large: 113386 x 113 pixels, at most 65500 a side");
                EXPECT_FALSE(fs::exists(out));
                continue;
            }
            const ExportResult res = result_of(r);
            const auto tiff = testing::read_tiff_print(out);
            ASSERT_TRUE(tiff);
            EXPECT_EQ(tiff->image.width, crosswise ? 113u : 113386u);
            EXPECT_EQ(tiff->image.height, crosswise ? 113386u : 113u);
            EXPECT_EQ(res.width_px, tiff->image.width);
        }
    }
}

TEST(ExportPipelineTest, EachOfTheThreeChecksStopsTheExportBeforeAnyFileIsWritten) {
    TempDir dir;
    const fs::path source = write_source(dir / "photo.jpg", testing::gradient_image(400, 300));
    struct Case {
        bool before_start;
        uint32_t raise_at_step;  // raised inside this progress step
        // The steps reported up to the stop. A flag raised in step 3 takes effect after step 4 has
        // been announced, so no check lies between those two, and the last one follows the report
        // of step 4.
        std::vector<uint32_t> steps;
    } cases[] = {
        {true, 0, {}},          // before decoding
        {false, 2, {2}},        // after the crop
        {false, 3, {2, 3, 4}},  // during the markers: seen before writing
        {false, 4, {2, 3, 4}},  // just before writing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raise_at_step);
        // A fresh flag for each round, since export_canvas_file does not clear it: the first case
        // starts with it raised and is stopped at once.
        std::atomic<bool> cancel{c.before_start};
        const ExportJob job = small_job(source, dir / "out.jpg", ExportFormat::Jpeg);
        const ExportRun r = run(job, &cancel, c.raise_at_step);
        const ExportError* e = r.outcome.ok() ? nullptr : &r.outcome.failure();
        ASSERT_TRUE(e);
        EXPECT_EQ(e->message(), "Export cancelled");
        std::vector<uint32_t> steps;
        for (const auto& s : r.steps) steps.push_back(s.first);
        EXPECT_EQ(steps, c.steps);
        EXPECT_FALSE(fs::exists(job.print.output));
    }
    // Raised after the last check, the export no longer stops.
    std::atomic<bool> late{false};
    // The flag goes up within step 5 and the outcome is still ok, so a flag found raised after a
    // run does not mean that the run was cancelled.
    EXPECT_TRUE(
        run(small_job(source, dir / "late.jpg", ExportFormat::Jpeg), &late, 5).outcome.ok());
}

// Whether the bottom back margin (where the edge label goes) holds anything but white.
bool bottom_margin_marked(const fs::path& tiff, uint32_t back_px) {
    const auto t = testing::read_tiff_print(tiff);
    EXPECT_TRUE(t);
    // An unreadable file counts as unmarked, but the check above has already failed the test by
    // then.
    if (!t) return false;
    // back_px must not exceed the height, or the unsigned start row wraps around and no row is
    // scanned. The callers pass 30, the 8 mm back margin at 96 dpi.
    for (uint32_t y = t->image.height - back_px; y < t->image.height; ++y) {
        for (uint32_t x = 0; x < t->image.width; ++x) {
            if (!(testing::pixel(t->image, x, y) == Rgb{255, 255, 255})) return true;
        }
    }
    return false;
}

TEST(ExportPipelineTest, OrderInformationInTheSourceForcesTheEdgeLabelOn) {
    TempDir dir;
    const RgbImage image = testing::gradient_image(400, 300);
    const fs::path plain = write_source(dir / "plain.jpg", image);
    const fs::path ordered =
        write_source(dir / "ordered.jpg", image, true, "order=A1|item=3|customer=K9|size=500x700");
    // Both jobs leave the label off, so the comment inside the file is the one difference between
    // the sources. The plain print proves that the margin is blank otherwise.
    ASSERT_TRUE(run(small_job(plain, dir / "plain.tiff", ExportFormat::Tiff)).outcome.ok());
    ASSERT_TRUE(run(small_job(ordered, dir / "ordered.tiff", ExportFormat::Tiff)).outcome.ok());
    EXPECT_FALSE(bottom_margin_marked(dir / "plain.tiff", 30));
    EXPECT_TRUE(bottom_margin_marked(dir / "ordered.tiff", 30));
}

TEST(ExportPipelineTest, OrderLabelHasTheCustomTextOnce) {
    EdgeLabelConfig off = default_edge_label_config();
    // The text is order, slash, item. CustomText joins the default fields at the end; the last
    // check starts from a config that already has it, where an unconditional append would list it
    // twice.
    const EdgeLabelConfig on = edge_label_with_order(off, "A1", "3");
    EXPECT_TRUE(on.enabled);
    EXPECT_EQ(on.custom_text, "A1/3");
    const std::vector<EdgeLabelField> with_custom = {EdgeLabelField::FileName,
                                                     EdgeLabelField::Format, EdgeLabelField::Date,
                                                     EdgeLabelField::CustomText};
    EXPECT_EQ(on.fields, with_custom);
    EXPECT_EQ(edge_label_with_order(on, "A1", "3").fields, with_custom);
}

TEST(ExportPipelineTest, ALogoThatCannotBeReadIsLeftOut) {
    TempDir dir;
    const fs::path source = write_source(dir / "photo.jpg", testing::gradient_image(400, 300));
    ExportJob job = small_job(source, dir / "logo.tiff", ExportFormat::Tiff);
    job.print.logo = LogoProfile{};
    job.print.logo->file_path = (dir / "gone.png").string();
    // Bottom centre puts the logo into the strip that bottom_margin_marked scans.
    job.print.logo->position = LogoPosition::BottomCenter;
    EXPECT_TRUE(run(job).outcome.ok());
    EXPECT_FALSE(bottom_margin_marked(dir / "logo.tiff", 30));

    // A readable one is drawn into the back margin.
    ASSERT_TRUE(
        testing::write_png(dir / "logo.png", to_decoded(testing::filled(64, 32, Rgb{0, 0, 0}))));
    // The same job and output with a readable path: the blank margin before was therefore due to
    // the missing file and not to the position or a setting.
    job.print.logo->file_path = (dir / "logo.png").string();
    EXPECT_TRUE(run(job).outcome.ok());
    EXPECT_TRUE(bottom_margin_marked(dir / "logo.tiff", 30));
}

}  // namespace
}  // namespace tvq

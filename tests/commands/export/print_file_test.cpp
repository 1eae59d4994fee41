/*
 * Exercises writing a finished canvas to a print file, from options that carry format, quality,
 * resolution and colour profile. Failures must come back as a typed error with a readable text,
 * while a large JPEG written successfully is decoded again and held against a serially encoded
 * reference. The last test pins the error texts and the JSON form of an export result.
 */
#include "commands/export/print_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "codecs/source_profile.h"
#include "support/fake_context.h"
#include "support/image_files.h"
#include "support/jpeg_fixtures.h"
#include "support/print_files.h"
#include "support/test_images.h"
#include "support/test_profiles.h"
#include "utils/atomic_file.h"

namespace tvq {
namespace {

TEST(PrintFileTest, AWriteThatFailsNamesTheCauseAndLeavesNoFile) {
    testing::TempDir dir;
    for (ExportFormat f : {ExportFormat::Jpeg, ExportFormat::Tiff, ExportFormat::Pdf}) {
        SCOPED_TRACE(int(f));
        PrintFileOptions options;
        options.export_config.format = f;
        options.export_config.jpeg_quality = 90;
        options.dpi = 100;
        options.canvas.width_mm = 10;
        options.canvas.height_mm = 10;
        // The "missing" folder is never created, so the same path fails for each of the three
        // formats.
        const std::string path = (dir / "missing" / "out.file").string();
        auto r = write_print_file(path, testing::gradient_image(8, 8), options);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.failure().kind, ExportError::Kind::Write);
        EXPECT_EQ(r.error().rfind("Failed to write file: ", 0), 0u);
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    // The encoder's own refusal is a write failure too.
    PrintFileOptions options;
    // Zero lies just below the allowed range of 1 to 100. The folder exists this time, so the
    // refusal comes from the encoder and not from the path.
    options.export_config.jpeg_quality = 0;
    auto r = write_print_file((dir / "q.jpg").string(), testing::gradient_image(8, 8), options);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(),
              "Failed to write file: turbojpeg compress failed: Quality must be between 1 and 100");
}

TEST(PrintFileTest, ALargeJpegIsWrittenInBandsWithTheSerialEncodersPixels) {
    // 2000 x 1200 is three bands of 512 rows: the file carries a restart marker per MCU row.
    RgbImage canvas = testing::gradient_image(2000, 1200);
    uint32_t state = 99;
    for (auto& s : canvas.samples) {
        // The top three bits give 0 to 7, so each sample shifts by -4 to 3; the fixed seed repeats
        // the same noise on each run.
        state = state * 1664525u + 1013904223u;
        s = uint8_t(std::clamp(int(s) + int(state >> 29) - 4, 0, 255));
    }
    // The reference needs the same quality as the options below, or the decoded pixels would
    // differ. Pixels are compared rather than file bytes, since restart markers and the profile
    // make the files differ.
    const std::vector<uint8_t> serial = testing::encode_jpeg(canvas, 95, /*subsample=*/true);
    const auto profile = builtin_srgb_profile();
    PrintFileOptions options;
    options.export_config.format = ExportFormat::Jpeg;
    options.export_config.jpeg_quality = 95;
    options.dpi = 248;
    options.icc = profile;
    testing::TempDir dir;
    const std::string path = (dir / "print.jpg").string();
    auto r = write_print_file(path, canvas, options);
    ASSERT_TRUE(r.ok());
    const auto file = read_file(path).value();
    const std::vector<uint8_t> bytes(file.begin(), file.end());

    const auto reference = testing::turbojpeg_rgb(serial);
    EXPECT_EQ(testing::turbojpeg_rgb(bytes), reference);
    EXPECT_EQ(testing::libjpeg_strict_rgb(bytes), reference);
    EXPECT_EQ(testing::jfif_dpi(bytes), 248u);
    const auto embedded = extract_icc_profile(path);
    ASSERT_TRUE(embedded.has_value());
    EXPECT_TRUE(std::equal(embedded->begin(), embedded->end(), profile.begin(), profile.end()));
    size_t restarts = 0;
    // Restart markers cycle through eight codes, 0xD0 to 0xD7, so the whole range is counted.
    for (const auto& m : testing::jpeg_markers(bytes)) restarts += m.code >= 0xD0 && m.code <= 0xD7;
    // An MCU row is 16 pixels high here, giving 1200 / 16 = 75 rows; markers stand between rows,
    // hence 74.
    EXPECT_EQ(restarts, 1200u / 16 - 1);
}

TEST(ExportErrorTest, Texts) {
    using K = ExportError::Kind;
    EXPECT_EQ(export_error(K::OpenImage, "bad").message(), "Failed to open image: bad");
    EXPECT_EQ(export_error(K::InvalidCrop).message(), "Crop area is invalid");
    EXPECT_EQ(export_error(K::Wrap, "x").message(), "Wrap failed: x");
    EXPECT_EQ(export_error(K::Write, "disk").message(), "Failed to write file: disk");
    EXPECT_EQ(export_error(K::Cancelled).message(), "Export cancelled");
    // The text is compared whole, so the order of the keys is fixed as well as their values.
    EXPECT_EQ(json::to_compact(ExportResult{"/o/a.jpg", 10, 20, 300, "JPEG"}),
              R"({"outputPath":"/o/a.jpg","widthPx":10,"heightPx":20,"fileSizeBytes":300,)"
              R"("format":"JPEG"})");
}

}  // namespace
}  // namespace tvq

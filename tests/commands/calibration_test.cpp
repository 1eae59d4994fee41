/*
 * Checks the size texts printed on the calibration sheet, then runs `export_calibration_pattern`
 * through `dispatch` and inspects its answer and the JPEG it writes. The expected picture is
 * rendered here by `render_calibration_sheet` and compared by mean error, because JPEG compression
 * rules out equal pixels. The remaining tests cover refusals: sheets too large or empty, paths
 * that cannot be written and bad arguments, with checks that no new file appears or that what
 * stood at the path is kept.
 */
#include "commands/calibration.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "codecs/source_profile.h"
#include "commands/dispatcher.h"
#include "processing/calibration_pattern.h"
#include "support/answers.h"
#include "support/fake_context.h"
#include "support/image_files.h"
#include "support/print_files.h"
#include "support/test_images.h"
#include "utils/memory_budget.h"
#include "utils/numbers.h"

namespace tvq {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;

// Inches are millimetres / 25.4 with one decimal, and a value within 0.05 of a whole number loses
// the decimal: 203 mm is 7.992 in and reads 8, while 1 mm is 0.039 in and reads 0. The unit is
// matched exactly, so `Imperial`, `inch` or an empty text falls back to millimetres.
TEST(PatternSizeTexts, MillimetresOrInchesSnappedToWholeNumbers) {
    struct Case {
        uint32_t width_mm, height_mm;
        const char* unit;
        PatternSizeTexts want;
    } cases[] = {
        {200, 300, "metric", {"200", "300", "mm"}},
        {200, 300, "imperial", {"7.9", "11.8", "in"}},  // 7.874 and 11.811 in
        {203, 254, "imperial", {"8", "10", "in"}},      // 7.992 in lies within 0.05 of 8
        {508, 762, "imperial", {"20", "30", "in"}},
        {0, 1, "imperial", {"0", "0", "in"}},
        {200, 300, "Imperial", {"200", "300", "mm"}},
        {200, 300, "", {"200", "300", "mm"}},
        {200, 300, "inch", {"200", "300", "mm"}},
    };
    for (const Case& c : cases) {
        const PatternSizeTexts got = pattern_size_texts(c.width_mm, c.height_mm, c.unit);
        EXPECT_EQ(got.width, c.want.width) << c.width_mm << " " << c.unit;
        EXPECT_EQ(got.height, c.want.height) << c.height_mm << " " << c.unit;
        EXPECT_EQ(got.unit, c.want.unit) << c.unit;
    }
}

class ExportCalibrationPattern : public ::testing::Test {
  protected:
    // `answers` is local, so the method waits for the answer before returning; id 0 is free
    // because a new collector is made per call. A command unknown to `dispatch` gives `not found`,
    // which matches no expected text.
    std::string call(const std::string& args_json) {
        testing::Answers answers;
        if (!dispatch(ctx_, "export_calibration_pattern", CommandArgs::parse(args_json),
                      answers.sink(0)))
            return "not found";
        return answers.await(0);
    }
    std::string out(const std::string& name) const { return (ctx_.root() / name).string(); }
    // Joins raw JSON text without escaping, so the values must not hold quotes or backslashes.
    // `extra` brings its own leading comma, as in `,"unit":null`, and may be empty.
    static std::string args(uint32_t w, uint32_t h, const std::string& variant,
                            const std::string& lang, const std::string& extra,
                            const std::string& path) {
        return "{\"widthMm\":" + uint_text(w) + ",\"heightMm\":" + uint_text(h) +
               ",\"variant\":\"" + variant + "\",\"lang\":\"" + lang + "\"" + extra +
               ",\"outputPath\":\"" + path + "\"}";
    }

    testing::FakeContext ctx_;
};

TEST_F(ExportCalibrationPattern, WritesThePrintReadyJpegAtItsNominalSize) {
    const std::string path = out("sheet.jpg");
    ASSERT_EQ(call(args(200, 300, "sparse", "de", "", path)), "ok:null");
    const std::vector<uint8_t> bytes = read_bytes(path);
    ASSERT_GT(bytes.size(), 4000u);

    // Start of image, then one ICC_PROFILE segment carrying the whole built-in profile.
    const auto profile = builtin_srgb_profile();
    ASSERT_EQ(profile.size(), 3144u);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xD8);
    EXPECT_EQ(bytes[2], 0xFF);
    EXPECT_EQ(bytes[3], 0xE2);
    // The big-endian segment length counts itself but not the marker: 2 length bytes, 12 for the
    // identifier and 2 chunk bytes make the 16 added to the profile. With the 4 marker bytes
    // before it, the profile starts at byte 20.
    EXPECT_EQ(size_t(bytes[4]) << 8 | bytes[5], 3144u + 16);
    // The explicit length keeps the closing zero byte, which a plain literal would lose.
    EXPECT_EQ(std::string(bytes.begin() + 6, bytes.begin() + 18), std::string("ICC_PROFILE\0", 12));
    EXPECT_EQ(bytes[18], 1);  // chunk 1
    EXPECT_EQ(bytes[19], 1);  // of 1
    EXPECT_TRUE(std::equal(profile.begin(), profile.end(), bytes.begin() + 20));
    // Then the JFIF segment at 150 x 150 dots per inch.
    const size_t jfif = 20 + profile.size();
    EXPECT_EQ(bytes[jfif], 0xFF);
    EXPECT_EQ(bytes[jfif + 1], 0xE0);
    EXPECT_EQ(std::string(bytes.begin() + jfif + 4, bytes.begin() + jfif + 9),
              std::string("JFIF\0", 5));
    EXPECT_EQ(testing::jfif_dpi(bytes), 150u);
    // Density unit 1 means dots per inch; the vertical density follows in bytes 14 and 15 of the
    // segment.
    EXPECT_EQ(bytes[jfif + 11], 1);
    EXPECT_EQ(size_t(bytes[jfif + 14]) << 8 | bytes[jfif + 15], 150u);

    const auto decoded = testing::decode_with_turbojpeg(bytes);
    ASSERT_TRUE(decoded.ok);
    // 200 mm x 150 / 25.4 = 1181.1 px and 300 mm gives 1771.7, each rounded to the nearest pixel.
    EXPECT_EQ(decoded.width, 1181);
    EXPECT_EQ(decoded.height, 1772);
    // The plain sheet as rendered, through quality 90.
    CalibrationSheet sheet;
    sheet.width_mm = 200;
    sheet.height_mm = 300;
    sheet.width_text = "200";
    sheet.height_text = "300";
    sheet.unit_text = "mm";
    // The limit leaves room for the loss of JPEG compression. The sheet's variant and language
    // keep their defaults, which stand for the sparse German sheet requested above.
    EXPECT_LT(testing::mean_abs_error(render_calibration_sheet(sheet), decoded.rgb), 2.0);
    // Nothing is left beside the file.
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(ctx_.root())) ++files;
    EXPECT_EQ(files, 1u);
}

// The variant must read exactly `realistic`, and English needs a language starting with lower-case
// `en`: `en-GB` counts, `EN` and `e` do not. Other texts are not refused but give the sparse or
// the German sheet. A null unit acts like a missing one.
TEST_F(ExportCalibrationPattern, VariantLanguageAndUnitChooseTheSheet) {
    struct Case {
        const char* variant;
        const char* lang;
        const char* unit;  // the argument's JSON, or nullptr for none
        bool realistic, english, imperial;
    } cases[] = {
        {"realistic", "de", nullptr, true, false, false},
        {"Realistic", "en", "\"metric\"", false, true, false},
        {"sparse", "en-GB", "\"imperial\"", false, true, true},
        {"realistic", "EN", "null", true, false, false},
        {"realistic", "e", "\"Imperial\"", true, false, false},
    };
    for (const Case& c : cases) {
        const std::string unit = c.unit ? std::string(",\"unit\":") + c.unit : "";
        const std::string path = out("choice.jpg");
        ASSERT_EQ(call(args(200, 300, c.variant, c.lang, unit, path)), "ok:null") << c.variant;
        const auto decoded = testing::decode_with_turbojpeg(read_bytes(path));
        ASSERT_TRUE(decoded.ok);
        // The file is closest to the sheet with the expected choices, and not to the sheet
        // with the other language, the other variant or the other unit.
        const bool imperial = c.imperial;
        // Renders a candidate sheet and returns its distance from the decoded file.
        auto error = [&](bool realistic, bool english, bool inches) {
            CalibrationSheet s;
            s.width_mm = 200;
            s.height_mm = 300;
            s.realistic = realistic;
            s.english = english;
            const PatternSizeTexts t = pattern_size_texts(200, 300, inches ? "imperial" : "metric");
            s.width_text = t.width;
            s.height_text = t.height;
            s.unit_text = t.unit;
            return testing::mean_abs_error(render_calibration_sheet(s), decoded.rgb);
        };
        // The errors are compared with one another instead of with a fixed limit, since a changed
        // word or unit touches few pixels and may move the mean very little.
        const double expected = error(c.realistic, c.english, imperial);
        EXPECT_LT(expected, error(!c.realistic, c.english, imperial)) << c.variant << c.lang;
        EXPECT_LT(expected, error(c.realistic, !c.english, imperial)) << c.variant << c.lang;
        EXPECT_LT(expected, error(c.realistic, c.english, !imperial)) << c.variant << c.lang;
    }
}

TEST_F(ExportCalibrationPattern, RefusesSheetsTooLargeBeforeDrawingThem) {
    // 11,100 mm at 150 dpi is 65,551 px, just past the limit. The height of 4,000,000,000 mm comes
    // to about 23.6 billion px, more than 32 bits hold, and must be refused, not wrapped to a
    // small size.
    struct Case {
        uint32_t width_mm, height_mm;
        const char* says;
    } cases[] = {
        {11100, 100, "exceeds the JPEG limit of 65500 pixels a side"},  // 65551 px wide
        {100, 4000000000u, "exceeds the JPEG limit"},
        {0, 300, "is empty"},
    };
    for (const Case& c : cases) {
        const std::string path = out("huge.jpg");
        const std::string got = call(args(c.width_mm, c.height_mm, "realistic", "de", "", path));
        EXPECT_TRUE(got.starts_with("error:JPEG encode failed: ")) << got;
        EXPECT_NE(got.find(c.says), std::string::npos) << got;
        EXPECT_FALSE(fs::exists(path));
    }
    // The largest sheet the encoder takes is refused when its pixels and the encoder's buffer
    // exceed the memory at hand (on a machine with that much memory, it would be drawn).
    const uint64_t needed = uint64_t(px(11090, 150)) * px(11090, 150) * 3 * 2;
    if (fits_available_memory(needed)) GTEST_SKIP() << "this machine has " << needed << " bytes";
    // 11,090 mm is 65,492 px, so this sheet passes the side limit and reaches the memory check.
    const std::string got = call(args(11090, 11090, "realistic", "de", "", out("big.jpg")));
    EXPECT_TRUE(got.starts_with("error:JPEG encode failed: ")) << got;
    EXPECT_NE(got.find("more than the memory available"), std::string::npos) << got;
}

TEST_F(ExportCalibrationPattern, WriteFailureKeepsTheOldFileAndSaysWhy) {
    const std::string missing = out("no/such/folder/sheet.jpg");
    // The missing folders are not created; the system's reason is passed on in the answer.
    EXPECT_EQ(call(args(50, 50, "realistic", "de", "", missing)),
              "error:Failed to save pattern: No such file or directory (os error 2)");
    // A folder in the file's place is not replaced.
    fs::create_directory(out("taken.jpg"));
    const std::string got = call(args(50, 50, "realistic", "de", "", out("taken.jpg")));
    EXPECT_TRUE(got.starts_with("error:Failed to save pattern: ")) << got;
    EXPECT_TRUE(fs::is_directory(out("taken.jpg")));
}

TEST_F(ExportCalibrationPattern, ArgumentsAreReadBeforeAnythingIsWritten) {
    const std::string path = out("args.jpg");
    // One argument is missing or wrong in each case. `says` is compared as a prefix, so the first
    // case fixes the whole message and the others just the argument named. The optional `unit` is
    // refused when it has the wrong type, not ignored.
    struct Case {
        std::string json;
        const char* says;
    } cases[] = {
        {"{\"heightMm\":300,\"variant\":\"x\",\"lang\":\"de\",\"outputPath\":\"" + path + "\"}",
         "invalid args `widthMm` for command `export_calibration_pattern`: command "
         "export_calibration_pattern missing required key widthMm"},
        {"{\"widthMm\":-1,\"heightMm\":300,\"variant\":\"x\",\"lang\":\"de\",\"outputPath\":\"" +
             path + "\"}",
         "invalid args `widthMm`"},
        {"{\"widthMm\":200,\"heightMm\":300,\"variant\":\"x\",\"lang\":\"de\",\"unit\":3,"
         "\"outputPath\":\"" +
             path + "\"}",
         "invalid args `unit`"},
        {"{\"widthMm\":200,\"heightMm\":300,\"variant\":\"x\",\"lang\":\"de\"}",
         "invalid args `outputPath`"},
        {"{\"widthMm\":200,\"heightMm\":300,\"lang\":\"de\",\"outputPath\":\"" + path + "\"}",
         "invalid args `variant`"},
    };
    for (const Case& c : cases) {
        const std::string got = call(c.json);
        EXPECT_TRUE(got.starts_with(std::string("error:") + c.says)) << got;
    }
    EXPECT_FALSE(fs::exists(path));
}

}  // namespace
}  // namespace tvq

// Every export refuses a size that makes no print, as the single-canvas export always did,
// before it writes anything.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "commands/export/export_geometry.h"
#include "records/calibration_profile.h"
#include "records/settings.h"
#include "support/answers.h"
#include "support/fake_context.h"
#include "support/image_files.h"
#include "support/page_args.h"
#include "support/test_images.h"

namespace tvq {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A side in pixels is millimetres / 25.4 * dpi, and the table puts the limit for a print between
// 0.47 and 0.59 of a pixel: 0.05 / 25.4 * 300 = 0.59 passes, 0.04 / 25.4 * 300 = 0.47 does not.
// Infinity needs rows of its own because it is above zero and would pass a plain sign check.
TEST(PrintSize, AFaceIsAPrintWhenEachSideIsAPixelAtAResolutionAboveZero) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double width_mm, height_mm, dpi;
        bool print;
    } cases[] = {
        {300, 200, 300, true},   {0.05, 200, 300, true},  // 0.59 px
        {0.04, 200, 300, false},                          // 0.47 px
        {0, 200, 300, false},    {-1000, 200, 300, false}, {300, -1, 300, false},
        {300, 200, 0, false},    {300, 200, -72, false},   {inf, 200, 300, false},
        {300, nan, 300, false},  {300, 200, nan, false},   {300, 200, inf, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_print_size(c.width_mm, c.height_mm, c.dpi), c.print)
            << c.width_mm << " x " << c.height_mm << " mm at " << c.dpi;
    }
}

// One row of the table below. The name labels the failure trace and is also the case's output
// folder, so it must be unique and usable as a folder name.
struct Refusal {
    const char* name;
    const char* command;
    // Runs on the command's ready-made arguments: it points them at the source and the output
    // folder, then spoils a single size.
    std::function<void(json& args, const std::string& source, const std::string& out)> set_up;
};

void canvas(json& a, const std::string& s, const std::string& o) {
    a["imagePath"] = s;
    a["outputPath"] = o + "/print.jpg";
    // Without a crop key the request names no crop, so the size is what decides the outcome.
    // Erasing a key that is absent does nothing.
    a.erase("crop");
}
void triptych(json& a, const std::string& s, const std::string& o) {
    a["imagePath"] = s;
    a["outputDir"] = o;
    a.erase("crop");
}
// A batch carries its source and folder inside a job but its print size in the shared "config",
// which is why the batch row changes the size at the top level.
void batch(json& a, const std::string& s, const std::string& o) {
    a["jobs"][0]["inputPath"] = s;
    a["jobs"][0]["outputDir"] = o;
}
void panels(json& a, const std::string& s, const std::string& o) {
    a["imagePath"] = s;
    a["outputDir"] = o;
    // Three columns tile the 600 x 400 photo exactly: they start at 0, 200 and 400, each 200 wide
    // and 400 high.
    a["panelRects"] = json::parse(R"([{"index":0,"x":0,"y":0,"width":200,"height":400},)"
                                  R"({"index":1,"x":200,"y":0,"width":200,"height":400},)"
                                  R"({"index":2,"x":400,"y":0,"width":200,"height":400}])");
}
// The source parameter stays unnamed because a collage request is not pointed at the photo; it is
// there to keep the same signature as the other helpers.
void collage(json& a, const std::string&, const std::string& o) {
    a["outputPath"] = o + "/collage.jpg";
}

TEST(NoPrintSizes, EveryExportRefusesThemAndWritesNothing) {
    testing::TempDir dir;
    testing::FakeContext ctx;
    const fs::path source = dir / "photo.jpg";
    ASSERT_TRUE(
        testing::write_bytes(source, testing::encode_jpeg(testing::gradient_image(600, 400))));
    // Each row calls its helper first and then overwrites one field, leaving the other sizes as
    // the arguments had them, so a refusal can be traced to that field.
    const Refusal cases[] = {
        {"canvas 1000 mm to the left", "export_canvas",
         [](json& a, auto& s, auto& o) {
             canvas(a, s, o);
             a["config"]["widthMm"] = -1000;
         }},
        {"canvas face of a thousandth of a millimetre", "export_canvas",
         [](json& a, auto& s, auto& o) {
             canvas(a, s, o);
             a["config"]["heightMm"] = 0.001;
         }},
        {"batch face of a ten-thousandth of a millimetre", "batch_process",
         [](json& a, auto& s, auto& o) {
             batch(a, s, o);
             a["config"]["widthMm"] = 0.0001;
         }},
        {"triptych face of a thousandth of a millimetre", "export_triptych",
         [](json& a, auto& s, auto& o) {
             triptych(a, s, o);
             a["config"]["heightMm"] = 0.001;
         }},
        {"panel a ten-thousandth of a millimetre wide", "export_multi_panel",
         [](json& a, auto& s, auto& o) {
             panels(a, s, o);
             // Only the middle panel is too narrow. The folder must still end up empty, so the
             // sizes have to be checked before the first, valid panel is written.
             a["multiPanelConfig"]["panels"][1]["widthMm"] = 0.0001;
         }},
        {"collage 1000 mm to the left", "export_collage",
         [](json& a, auto& s, auto& o) {
             collage(a, s, o);
             a["canvasConfig"]["widthMm"] = -1000;
         }},
        {"collage at 0 dpi", "export_collage",
         [](json& a, auto& s, auto& o) {
             collage(a, s, o);
             a["canvasConfig"]["outputDpi"] = 0;
         }},
        {"collage face of a ten-thousandth of a millimetre", "export_collage",
         [](json& a, auto& s, auto& o) {
             collage(a, s, o);
             a["canvasConfig"]["heightMm"] = 0.0001;
         }},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder of its own for each case keeps the emptiness check from seeing what another
        // case left behind.
        const fs::path out = dir / "out" / c.name;
        fs::create_directories(out);
        json args = testing::page_args(c.command);
        c.set_up(args, source.string(), out.string());
        const std::string answer = testing::dispatch_and_wait(ctx, c.command, args.dump());
        // The conversion to std::string makes this a comparison of text; two const char pointers
        // would be compared by address.
        if (c.command == std::string("batch_process")) {
            // A batch reports each job's failure in its summary.
            EXPECT_EQ(answer.rfind("ok:", 0), 0u) << answer;
            // The search is for compact JSON, with no spaces around the colon.
            EXPECT_NE(answer.find(R"("failed":1)"), std::string::npos) << answer;
            EXPECT_NE(answer.find(R"("error":"Crop area is invalid")"), std::string::npos)
                << answer;
        } else {
            EXPECT_EQ(answer, "error:Crop area is invalid");
        }
        EXPECT_TRUE(fs::is_empty(out)) << "nothing was written";
    }
}

// A profile stored before such factors were refused: every export refuses it alike.
TEST(NoPrintSizes, AStoredCalibrationFactorOfZeroMakesNoPrint) {
    testing::TempDir dir;
    testing::FakeContext ctx;
    CalibrationProfile zero;
    zero.id = "cal-zero";
    zero.name = "Zero";
    // The sizes and resolution in the requests below are left unchanged, so the refusal comes from
    // this factor.
    zero.factor_length = 0;
    ASSERT_TRUE(save_calibration_profiles(ctx, {zero}).ok());
    AppSettings settings = default_settings();
    // This must be the same id as the profile saved above, or the settings would not name the zero
    // factor.
    settings.active_calibration_profile_id = "cal-zero";
    ASSERT_TRUE(save_settings(ctx, settings).ok());
    const fs::path source = dir / "photo.jpg";
    ASSERT_TRUE(
        testing::write_bytes(source, testing::encode_jpeg(testing::gradient_image(600, 400))));
    const fs::path out = dir / "out";
    fs::create_directories(out);
    json args = testing::page_args("export_collage");
    collage(args, source.string(), out.string());
    EXPECT_EQ(testing::dispatch_and_wait(ctx, "export_collage", args.dump()),
              "error:Crop area is invalid");
    args = testing::page_args("export_canvas");
    canvas(args, source.string(), out.string());
    EXPECT_EQ(testing::dispatch_and_wait(ctx, "export_canvas", args.dump()),
              "error:Crop area is invalid");
    // Both exports were given this folder, so one check at the end covers the two of them.
    EXPECT_TRUE(fs::is_empty(out)) << "nothing was written";
}

// The counterpart of the refusals: small but printable sizes must not be caught by the same check.
TEST(NoPrintSizes, TheSmallestPrintsStillExport) {
    testing::TempDir dir;
    testing::FakeContext ctx;
    const fs::path source = dir / "photo.jpg";
    ASSERT_TRUE(
        testing::write_bytes(source, testing::encode_jpeg(testing::gradient_image(600, 400))));
    json args = testing::page_args("export_collage");
    collage(args, source.string(), dir.path().string());
    // At 1 dpi a side has millimetres / 25.4 pixels, so a side of 254 mm would be 10 pixels.
    args["canvasConfig"]["outputDpi"] = 1;
    EXPECT_EQ(testing::dispatch_and_wait(ctx, "export_collage", args.dump()).rfind("ok:", 0), 0u);
    args = testing::page_args("export_canvas");
    canvas(args, source.string(), dir.path().string());
    args["config"]["widthMm"] = 1;
    EXPECT_EQ(testing::dispatch_and_wait(ctx, "export_canvas", args.dump()).rfind("ok:", 0), 0u);
}

}  // namespace
}  // namespace tvq

/*
 * Sends export commands by name through dispatch and checks the answer text, the progress events
 * and the file left on disk. Each call takes its own id, whose sink in Answers receives the reply;
 * the test then waits on that id. Two contexts derived from FakeContext step in at the first
 * progress event, one raising the cancel flag, the other throwing. The calibration tests save a
 * profile, and settings that name it, into the same context before they export.
 */
#include "commands/export/export_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "commands/dispatcher.h"
#include "commands/export/print_job.h"
#include "records/calibration_profile.h"
#include "records/settings.h"
#include "support/answers.h"
#include "support/fake_context.h"
#include "support/image_files.h"
#include "support/test_images.h"

namespace tvq {
namespace {

namespace fs = std::filesystem;
using testing::FakeContext;

// A landscape 100 x 75 mm print of a 400 x 300 JPEG.
nlohmann::json export_args(const fs::path& source, const fs::path& output) {
    // The face is 4:3 like the source, so nothing is cropped. 300 px over 79 mm gives 96 dpi,
    // lower than the 98 of the width and than outputDpi, and 104 x 79 mm becomes 393 x 299 px.
    // Wrap and back margin add 30 px each per side, hence the 513 x 419 px expected below.
    return {
        {"imagePath", source.string()},
        {"outputPath", output.string()},
        {"config",
         {{"widthMm", 100},
          {"heightMm", 75},
          {"frameDepthMm", 10},
          {"overlapMm", 2},
          {"backMarginMm", 8},
          {"wrapMethod", {{"type", "mirror"}}},
          {"outputDpi", 300}}},
        {"exportConfig", {{"format", "jpeg"}, {"jpegQuality", 90}, {"includeMarkers", true}}},
        {"markerConfig",
         {{"showCutLines", true},
          {"showFoldLines", false},
          {"showStapleMarks", false},
          {"stapleSpacingMm", 50},
          {"lineColor", {0, 0, 0}},
          {"lineWidth", 0.3}}},
    };
}

struct Fixture : ::testing::Test {
    // ctx stands first because members are initialised in order and both paths are built from its
    // root.
    FakeContext ctx;
    fs::path source = ctx.root() / "photo.jpg";
    fs::path output = ctx.root() / "print.jpg";
    testing::Answers answers;
    int calls = 0;

    void SetUp() override {
        ASSERT_TRUE(
            testing::write_bytes(source, testing::encode_jpeg(testing::gradient_image(400, 300))));
    }

    std::string call(std::string_view name, nlohmann::json args) {
        // The id doubles as a running count of dispatches, so a test that dispatches by itself
        // must take its id from calls++ too, or two sinks would share one.
        const int id = calls++;
        EXPECT_TRUE(dispatch(ctx, name, std::move(args), answers.sink(id)));
        return answers.await(id);
    }

    std::vector<std::string> progress_events() const {
        std::vector<std::string> out;
        for (const auto& [event, payload] : ctx.events()) {
            EXPECT_EQ(event, "export-progress");
            out.push_back(payload);
        }
        return out;
    }
};

using ExportCanvasTest = Fixture;

TEST_F(ExportCanvasTest, ASuccessfulExportReportsEveryStepAndStepFiveTwice) {
    nlohmann::json args = export_args(source, output);
    // The backside is switched on in the arguments, yet the answer holds null for it.
    // export_canvas_file alone reports steps 2 to 5 once each, so step 1 and the repeated step 5
    // are extra at command level.
    args["backsideConfig"] = {{"enabled", true}, {"infoText", {"x"}}, {"mirrored", false}};
    const std::string answer = call("export_canvas", args);
    const std::string size = std::to_string(fs::file_size(output));
    // Compared as one string, so the order of the keys counts as well as their values.
    EXPECT_EQ(answer, "ok:{\"main\":{\"outputPath\":\"" + output.string() +
                          "\",\"widthPx\":513,\"heightPx\":419,\"fileSizeBytes\":" + size +
                          ",\"format\":\"JPEG\"},\"backside\":null}");
    const std::vector<std::string> expected = {
        R"({"step":1,"totalSteps":5,"label":"Bild laden…"})",
        R"({"step":2,"totalSteps":5,"label":"Skalieren & Wrap…"})",
        R"({"step":3,"totalSteps":5,"label":"Marker & Beschriftung…"})",
        R"({"step":4,"totalSteps":5,"label":"Datei schreiben…"})",
        R"({"step":5,"totalSteps":5,"label":"Abgeschlossen"})",
        R"({"step":5,"totalSteps":5,"label":"Abgeschlossen"})",
    };
    EXPECT_EQ(progress_events(), expected);
}

// Raises the cancel flag as soon as the worker announces that it starts loading.
struct CancellingContext : FakeContext {
    Status emit(std::string_view event, std::string_view payload) override {
        // The opening quote keeps totalSteps from matching and the trailing comma keeps longer
        // numbers out. The flag goes up before emit returns, so the next look at it finds it set.
        if (payload.find("\"step\":1,") != std::string_view::npos) export_control().cancel = true;
        return FakeContext::emit(event, payload);
    }
};

TEST_F(ExportCanvasTest, ACancelBeforeDecodingAnswersTheHiddenTextAndWritesNoFile) {
    CancellingContext cancelling;
    const int id = calls++;
    ASSERT_TRUE(
        dispatch(cancelling, "export_canvas", export_args(source, output), answers.sink(id)));
    // The command turns a cancellation into this marker text; the export's own message for it is
    // "Export cancelled".
    EXPECT_EQ(answers.await(id), "error:__export_cancelled__");
    EXPECT_FALSE(fs::exists(output));
    ASSERT_EQ(cancelling.events().size(), 1u);
}

// Dies in the worker as soon as it reports.
struct ThrowingContext : FakeContext {
    Status emit(std::string_view, std::string_view) override {
        // Leaves emit as an exception rather than a failed Status, so something above it has to
        // catch it and still answer the waiting id.
        throw std::runtime_error("the page went away");
    }
};

TEST_F(ExportCanvasTest, AWorkerThatDiesAnswersTheCommandsOwnText) {
    ThrowingContext throwing;
    const int id = calls++;
    ASSERT_TRUE(dispatch(throwing, "export_canvas", export_args(source, output), answers.sink(id)));
    EXPECT_EQ(answers.await(id), "error:Export thread panicked");
    // One dispatch was made, so this waits for one answer; the next check then catches a second
    // one for the same id.
    ASSERT_TRUE(answers.wait_for(std::size_t(calls)));
    EXPECT_EQ(answers.of(id).size(), 1u);
}

TEST_F(ExportCanvasTest, ACancelWithNoExportRunningLeavesTheNextOneAlone) {
    EXPECT_EQ(call("cancel_export", nlohmann::json::object()), "ok:null");
    // The flag stays up after an idle cancel, so the export that follows can succeed only because
    // it clears the flag when it starts. The refused calls in the next test show that the clearing
    // comes after the arguments are read.
    EXPECT_TRUE(ctx.export_control().cancel.load());
    EXPECT_EQ(call("export_canvas", export_args(source, output)).rfind("ok:", 0), 0u);
    EXPECT_TRUE(fs::exists(output));
}

TEST_F(ExportCanvasTest, ArgumentsAreReadBeforeAnyWork) {
    struct Case {
        const char* key;
        nlohmann::json value;  // null: the key is removed
        const char* answer;
    } cases[] = {
        {"outputPath", nullptr,
         "error:invalid args `outputPath` for command `export_canvas`: command export_canvas "
         "missing required key outputPath"},
        {"exportConfig",
         {{"format", "png"}, {"jpegQuality", 90}, {"includeMarkers", true}},
         "error:invalid args `exportConfig` for command `export_canvas`: unknown variant `png`, "
         "expected one of `tiff`, `jpeg`, `pdf`"},
        {"backsideConfig", "on",
         "error:invalid args `backsideConfig` for command `export_canvas`: invalid type: string "
         "\"on\", expected struct BacksideConfig"},
        {"orientation", "diagonal",
         "error:invalid args `orientation` for command `export_canvas`: unknown variant "
         "`diagonal`, expected `lengthwise` or `crosswise`"},
        {"feather", -1, "error:invalid args `feather` for command `export_canvas`: "},
    };
    // Raised beforehand so that the last check can tell whether a refused call clears it.
    ctx.export_control().cancel = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        nlohmann::json args = export_args(source, output);
        if (c.value.is_null()) {
            args.erase(c.key);
        } else {
            args[c.key] = c.value;
        }
        const std::string answer = call("export_canvas", args);
        // A prefix comparison, because the feather case lists the text up to the reason and not
        // the reason itself.
        EXPECT_EQ(answer.rfind(c.answer, 0), 0u) << answer;
    }
    EXPECT_TRUE(ctx.events().empty());
    EXPECT_FALSE(fs::exists(output));
    EXPECT_TRUE(ctx.export_control().cancel.load()) << "a refused call leaves the flag";
}

TEST_F(ExportCanvasTest, FailuresAnswerTheExportErrorText) {
    nlohmann::json args = export_args(source, output);
    args["crop"] = {{"x", 0}, {"y", 0}, {"width", 0}, {"height", 10}};
    EXPECT_EQ(call("export_canvas", args), "error:Crop area is invalid");
    // Only step 1 went out: the crop is refused before step 2, and no step 5 follows.
    EXPECT_EQ(progress_events().size(), 1u);
}

TEST_F(ExportCanvasTest, TheOrientationIsTheCallsElseTheActiveProfilesDefault) {
    CalibrationProfile profile;
    profile.id = "cal-1";
    profile.name = "Cross";
    profile.default_orientation = PrintOrientation::Crosswise;
    // The settings refer to the profile by id alone, so both records must be in place before the
    // export starts.
    ASSERT_TRUE(save_calibration_profile(ctx, profile).ok());
    AppSettings settings = load_settings_or_default(ctx).value();
    settings.active_calibration_profile_id = "cal-1";
    ASSERT_TRUE(save_settings(ctx, settings).ok());

    // Null leaves the choice to the profile, "lengthwise" overrules it, and the object
    // {"crosswise": null} is read like the plain string.
    struct Case {
        nlohmann::json orientation;
        bool portrait;
    } cases[] = {{nullptr, true}, {"lengthwise", false}, {{{"crosswise", nullptr}}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation.dump());
        nlohmann::json args = export_args(source, output);
        if (!c.orientation.is_null()) args["orientation"] = c.orientation;
        // substr(3) drops "ok:". An error answer leaves text that is no JSON, so the parse throws
        // and the test fails.
        const auto answer = nlohmann::json::parse(call("export_canvas", args).substr(3));
        const uint32_t w = answer["main"]["widthPx"], h = answer["main"]["heightPx"];
        // The sheet is 513 x 419 px before any turn, so portrait means that it was turned.
        EXPECT_EQ(w < h, c.portrait) << w << "x" << h;
    }
}

TEST_F(ExportCanvasTest, TheActiveCalibrationScalesThePrintAlongTheRoll) {
    CalibrationProfile profile;
    profile.id = "cal-2";
    profile.name = "Stretchy";
    profile.factor_length = 1.02;
    ASSERT_TRUE(save_calibration_profile(ctx, profile).ok());
    AppSettings settings = load_settings_or_default(ctx).value();
    settings.active_calibration_profile_id = "cal-2";
    ASSERT_TRUE(save_settings(ctx, settings).ok());

    // At 96 dpi the borders grow by the mean factor 1.01 to 31 px each; the 104 x 79 mm
    // picture grows 2 % along the roll: 393 x 305 px lengthwise, 401 x 299 px crosswise
    // before the turn.
    struct Case {
        // Four borders of 31 px add 124 to each side: 393 + 124 = 517 and 305 + 124 = 429.
        // Crosswise, 401 x 299 becomes 525 x 423, and the turn swaps the two.
        nlohmann::json orientation;
        uint32_t width, height;
    } cases[] = {{nullptr, 517, 429}, {"crosswise", 423, 525}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation.dump());
        nlohmann::json args = export_args(source, output);
        // The null is sent here, not left out, so this also covers an explicit null counting as no
        // choice.
        args["orientation"] = c.orientation;
        const auto answer = nlohmann::json::parse(call("export_canvas", args).substr(3));
        EXPECT_EQ(answer["main"]["widthPx"], c.width);
        EXPECT_EQ(answer["main"]["heightPx"], c.height);
    }
}

TEST_F(ExportCanvasTest, WithoutAFeatherTheMirrorIsFeatheredOverThreePixels) {
    std::vector<std::vector<uint8_t>> prints;
    for (const nlohmann::json& feather : {nlohmann::json(), nlohmann::json(3), nlohmann::json(0)}) {
        nlohmann::json args = export_args(source, output);
        if (!feather.is_null()) args["feather"] = feather;
        ASSERT_EQ(call("export_canvas", args).rfind("ok:", 0), 0u);
        // Read at once, as the next round writes to the same path.
        prints.push_back(testing::read_bytes(output));
    }
    EXPECT_EQ(prints[0], prints[1]);
    // Without this difference the equality above would also hold if feather were ignored.
    EXPECT_NE(prints[0], prints[2]);
}

TEST(ExportOrientationTest, CrosswiseOnlyWhenTheChoiceIsCrosswise) {
    using O = PrintOrientation;
    // The first argument is the call's choice and the second the profile's default. The first wins
    // when present, and with neither the print runs lengthwise.
    EXPECT_FALSE(export_runs_crosswise(std::nullopt, std::nullopt));
    EXPECT_TRUE(export_runs_crosswise(std::nullopt, O::Crosswise));
    EXPECT_FALSE(export_runs_crosswise(O::Lengthwise, O::Crosswise));
    EXPECT_TRUE(export_runs_crosswise(O::Crosswise, O::Lengthwise));
}

}  // namespace
}  // namespace tvq

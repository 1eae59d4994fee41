/*
 * Sends JSON requests to the `batch_process` command through `dispatch` and judges it by the
 * answer text, the recorded progress events and the files in the output folder. The helpers build
 * a default request that a test then alters, and the fixture waits for answers that arrive through
 * a sink. Jobs may finish in any order, so the results of several jobs are matched by name, count
 * or set. The disk and memory tests skip themselves where the shortage cannot be produced. The
 * last test calls the memory estimate directly.
 */
#include "commands/batch/batch_process.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>

#include "commands/batch/batch_pool.h"
#include "commands/dispatcher.h"
#include "records/calibration_profile.h"
#include "records/settings.h"
#include "support/answers.h"
#include "support/fake_context.h"
#include "support/image_files.h"
#include "support/test_images.h"
#include "support/tiny_filesystem.h"
#include "utils/memory_budget.h"

namespace tvq {
namespace {

namespace fs = std::filesystem;
using testing::FakeContext;

// The overlap of 2 mm on both sides makes the printed picture 104 x 79 mm for a 100 x 75 canvas,
// and leaves 10 - 2 = 8 mm of wrap, as wide as the default back margin. Tests change `back` to
// reach extremes: 100000 trips the size guard, 0 drops the margin.
nlohmann::json canvas_json(double w, double h, double back = 8) {
    return {{"widthMm", w},    {"heightMm", h},        {"frameDepthMm", 10},
            {"overlapMm", 2},  {"backMarginMm", back}, {"wrapMethod", {{"type", "mirror"}}},
            {"outputDpi", 100}};
}

// The canvas here serves jobs without a `config` of their own. With the markers off, sizes and
// colours read from a print come from the picture and its borders.
nlohmann::json batch_args(nlohmann::json jobs) {
    return {
        {"jobs", std::move(jobs)},
        {"config", canvas_json(100, 75)},
        {"exportConfig", {{"format", "jpeg"}, {"jpegQuality", 85}, {"includeMarkers", false}}},
        {"markerConfig",
         {{"showCutLines", false},
          {"showFoldLines", false},
          {"showStapleMarks", false},
          {"stapleSpacingMm", 50},
          {"lineColor", {0, 0, 0}},
          {"lineWidth", 0.3}}},
    };
}

// A test adds `config` or `orientation` to the returned object to override the batch's choice for
// that job.
nlohmann::json job(const fs::path& input, const fs::path& dir) {
    return {{"inputPath", input.string()}, {"outputDir", dir.string()}};
}

struct BatchFixture : ::testing::Test {
    FakeContext ctx;
    // Members are initialised in declaration order, so `ctx` has to stand above this line.
    fs::path out = ctx.root() / "out";
    testing::Answers answers;
    // The id of the next call. Some tests call more than once, and a fresh id keeps `await` from
    // matching an earlier answer.
    int calls = 0;

    void SetUp() override { fs::create_directories(out); }

    fs::path source(const std::string& name, uint32_t w = 120, uint32_t h = 90) {
        const fs::path p = ctx.root() / name;
        EXPECT_TRUE(testing::write_bytes(p, testing::encode_jpeg(testing::gradient_image(w, h))));
        return p;
    }

    // Blocks on the call's id for up to 60 seconds. The context is a parameter because some tests
    // pass one of their own that cancels or throws.
    std::string call(AppContext& context, nlohmann::json args) {
        const int id = calls++;
        EXPECT_TRUE(dispatch(context, "batch_process", std::move(args), answers.sink(id)));
        return answers.await(id, std::chrono::seconds(60));
    }

    // An answer without the `ok:` prefix fails the test with its text and yields a null JSON, so
    // an error text is not handed to the parser, which would throw.
    nlohmann::json result(AppContext& context, nlohmann::json args) {
        const std::string answer = call(context, std::move(args));
        EXPECT_EQ(answer.rfind("ok:", 0), 0u) << answer;
        return answer.rfind("ok:", 0) == 0 ? nlohmann::json::parse(answer.substr(3))
                                           : nlohmann::json();
    }

    std::vector<nlohmann::json> batch_events(const FakeContext& context) const {
        std::vector<nlohmann::json> out_events;
        for (const auto& [event, payload] : context.events()) {
            EXPECT_EQ(event, "batch-progress");
            out_events.push_back(nlohmann::json::parse(payload));
        }
        return out_events;
    }
};

using BatchProcessTest = BatchFixture;

TEST_F(BatchProcessTest, AnEmptyBatchAnswersZeroesAndSendsNothing) {
    EXPECT_EQ(call(ctx, batch_args(nlohmann::json::array())),
              R"(ok:{"total":0,"succeeded":0,"failed":0,"errors":[],"cancelled":false})");
    EXPECT_TRUE(ctx.events().empty());
}

// Three jobs succeed and three fail for different reasons: a missing source, no output folder and
// a canvas past the size guard. None of these failures may stop the rest of the batch.
TEST_F(BatchProcessTest, FailingJobsAreCountedAndTheOthersStillWritten) {
    nlohmann::json jobs = nlohmann::json::array();
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) jobs.push_back(job(source(name), out));
    jobs.push_back(job(ctx.root() / "missing.jpg", out));
    jobs.push_back(job(source("nofolder.jpg"), ""));
    nlohmann::json big = job(source("big.jpg"), out);
    big["config"] = canvas_json(100, 75, 100000);  // past the size guard
    jobs.push_back(big);

    const nlohmann::json r = result(ctx, batch_args(jobs));
    EXPECT_EQ(r["total"], 6);
    EXPECT_EQ(r["succeeded"], 3);
    EXPECT_EQ(r["failed"], 3);
    EXPECT_EQ(r["cancelled"], false);
    // Keyed by file name because the order of the errors is not relied on; three distinct names
    // must remain.
    std::map<std::string, std::string> errors;
    for (const auto& e : r["errors"]) errors[e["fileName"]] = e["error"];
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors["missing.jpg"].rfind("Failed to open image: ", 0), 0u);
    EXPECT_EQ(errors["nofolder.jpg"], "Failed to write file: no output folder was chosen");
    EXPECT_EQ(errors["big.jpg"].rfind("Canvas too large: ", 0), 0u);
    for (const char* name : {"a", "b", "c"}) {
        EXPECT_TRUE(fs::exists(out / (std::string(name) + "_canvas_100x75_mirror.jpg"))) << name;
    }
    EXPECT_FALSE(fs::exists(out / "big_canvas_100x75_mirror.jpg"));
    // Exactly three entries: neither a failed job's print nor a temporary file is left.
    EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 3);

    // One event per finished job; `current` counts them whatever order they came in.
    const auto events = batch_events(ctx);
    ASSERT_EQ(events.size(), 6u);
    std::set<uint64_t> currents;
    for (const auto& e : events) {
        currents.insert(e["current"].get<uint64_t>());
        EXPECT_EQ(e["total"], 6);
        const std::string file = e["currentFile"];
        // `count` is asked first because `operator[]` would insert an empty text for a file that
        // did not fail.
        if (errors.count(file)) {
            EXPECT_EQ(e["status"], "failed");
            EXPECT_EQ(e["errorMessage"], errors[file]);
        } else {
            EXPECT_EQ(e["status"], "complete");
            EXPECT_TRUE(e["errorMessage"].is_null());
        }
    }
    EXPECT_EQ(currents, (std::set<uint64_t>{1, 2, 3, 4, 5, 6}));
}

TEST_F(BatchProcessTest, AFullDiskFailsTheJobsThatDoNotFitAndLeavesNoPartialFile) {
    // Each job is independent: those written stay whole, the others fail with the reason.
    testing::TinyFileSystem disk(96);
    if (!disk.available()) GTEST_SKIP() << disk.why();
    nlohmann::json jobs = nlohmann::json::array();
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg", "f.jpg"}) {
        jobs.push_back(job(source(name, 600, 450), disk.path()));
    }
    const nlohmann::json r = result(ctx, batch_args(jobs));
    EXPECT_EQ(r["total"], 6);
    // Both outcomes must occur: if everything fitted, or nothing did, the checks below would say
    // little about a disk that fills midway.
    EXPECT_GT(r["failed"].get<int>(), 0) << "the disk was meant to fill up: " << r;
    EXPECT_GT(r["succeeded"].get<int>(), 0) << "some were meant to fit: " << r;
    for (const auto& e : r["errors"]) {
        EXPECT_NE(e["error"].get<std::string>().find("No space left on device"), std::string::npos)
            << e;
    }
    int whole = 0;
    for (const auto& entry : fs::directory_iterator(disk.path())) {
        const std::string name = entry.path().filename();
        EXPECT_NE(name[0], '.') << "a temporary stayed: " << name;
        EXPECT_TRUE(testing::decode_with_turbojpeg(testing::read_bytes(entry.path())).ok) << name;
        ++whole;
    }
    // Since the files counted here also decoded, equal numbers mean that a failed job left no file
    // and a successful one is not missing.
    EXPECT_EQ(whole, r["succeeded"].get<int>());
}

TEST_F(BatchProcessTest, CollidingNamesAreSuffixedAndNoSourceIsOverwritten) {
    // Two jobs of one image, and a third job whose source has the name the first print would
    // get.
    const fs::path a = source("a.jpg");
    // This file already holds the first-choice name for `a.jpg`, so the two jobs of that image
    // move on to `_2` and `_3`. Its own print appends the suffix to its stem, which gives
    // `a_canvas_100x75_mirror_canvas_100x75_mirror`.
    const fs::path own = out / "a_canvas_100x75_mirror.jpg";
    ASSERT_TRUE(testing::write_bytes(own, testing::encode_jpeg(testing::gradient_image(120, 90))));
    const auto own_bytes = testing::read_bytes(own);
    const nlohmann::json r = result(ctx, batch_args({job(a, out), job(a, out), job(own, out)}));
    EXPECT_EQ(r["succeeded"], 3);
    EXPECT_TRUE(fs::exists(out / "a_canvas_100x75_mirror_2.jpg"));
    EXPECT_TRUE(fs::exists(out / "a_canvas_100x75_mirror_3.jpg"));
    EXPECT_TRUE(fs::exists(out / "a_canvas_100x75_mirror_canvas_100x75_mirror.jpg"));
    EXPECT_EQ(testing::read_bytes(own), own_bytes);
}

TEST_F(BatchProcessTest, JobsKeepTheirOwnCanvasAndOrientation) {
    nlohmann::json own = job(source("own.jpg"), out);
    // A job's own `config` replaces the batch's, and its size also goes into the file name: 60x40
    // in place of 100x75.
    own["config"] = canvas_json(60, 40);
    nlohmann::json cross = job(source("cross.jpg"), out);
    cross["orientation"] = "crosswise";
    const nlohmann::json r = result(ctx, batch_args({own, cross}));
    EXPECT_EQ(r["succeeded"], 2);
    const auto own_print =
        testing::decode_with_turbojpeg(testing::read_bytes(out / "own_canvas_60x40_mirror.jpg"));
    const auto cross_print =
        testing::decode_with_turbojpeg(testing::read_bytes(out / "cross_canvas_100x75_mirror.jpg"));
    ASSERT_TRUE(own_print.ok && cross_print.ok);
    EXPECT_GT(own_print.width, own_print.height);
    EXPECT_LT(cross_print.width, cross_print.height) << "turned for crosswise printing";
}

TEST_F(BatchProcessTest, TheActiveCalibrationAppliesToEveryJob) {
    CalibrationProfile profile;
    profile.id = "cal-1";
    profile.name = "Cross";
    profile.factor_length = 1.02;
    profile.default_orientation = PrintOrientation::Crosswise;
    ASSERT_TRUE(save_calibration_profile(ctx, profile).ok());
    AppSettings settings = load_settings_or_default(ctx).value();
    // The request does not mention the profile; it is reached through this id in the saved
    // settings.
    settings.active_calibration_profile_id = "cal-1";
    ASSERT_TRUE(save_settings(ctx, settings).ok());

    nlohmann::json lengthwise = job(source("long.jpg"), out);
    // An orientation given with the job wins over the profile's crosswise default.
    lengthwise["orientation"] = "lengthwise";
    const nlohmann::json r = result(ctx, batch_args({job(source("plain.jpg"), out), lengthwise}));
    EXPECT_EQ(r["succeeded"], 2);
    // 120 x 90 px over 104 x 79 mm gives 29 dpi, raised to 72. Borders of 8 x 1.01 mm are
    // 23 px; the picture of 295 x 224 px grows 2 % along the roll.
    const auto by_default =
        testing::decode_with_turbojpeg(testing::read_bytes(out / "plain_canvas_100x75_mirror.jpg"));
    const auto asked =
        testing::decode_with_turbojpeg(testing::read_bytes(out / "long_canvas_100x75_mirror.jpg"));
    ASSERT_TRUE(by_default.ok && asked.ok);
    // Wrap and back margin lie on both sides, so the borders add 4 x 23 = 92 px. The growth falls
    // on the height in both files: turned, 295 x 1.02 = 300.9 gives 301; lengthwise, 224 x 1.02 =
    // 228.48 gives 228.
    EXPECT_EQ(by_default.width, 224 + 92);  // the profile's crosswise, turned
    EXPECT_EQ(by_default.height, 301 + 92);
    EXPECT_EQ(asked.width, 295 + 92);
    EXPECT_EQ(asked.height, 228 + 92);
}

TEST_F(BatchProcessTest, WithoutAFeatherTheMirrorIsFeatheredOverThreePixels) {
    const fs::path a = source("a.jpg");
    std::vector<std::vector<uint8_t>> prints;
    int run = 0;
    // The string `absent` is a mark for the loop and is not sent: that run omits the key. The
    // second run sends null, then come 3 and 0.
    for (const nlohmann::json& feather :
         {nlohmann::json("absent"), nlohmann::json(), nlohmann::json(3), nlohmann::json(0)}) {
        // A folder per run keeps the file name free, so no print gets a `_2` suffix and the fixed
        // name below finds it.
        const fs::path dir = out / std::to_string(run++);
        fs::create_directories(dir);
        nlohmann::json args = batch_args({job(a, dir)});
        if (!feather.is_string()) args["feather"] = feather;
        EXPECT_EQ(result(ctx, args)["succeeded"], 1);
        prints.push_back(testing::read_bytes(dir / "a_canvas_100x75_mirror.jpg"));
    }
    EXPECT_EQ(prints[0], prints[2]);
    EXPECT_EQ(prints[1], prints[2]);
    // The print without feathering has to differ, otherwise the equalities above could hold
    // because the feather has no effect.
    EXPECT_NE(prints[2], prints[3]);
}

// Raises the cancel flag when the first job reports.
struct CancelOnFirstReport : FakeContext {
    // Later reports set the flag again, which changes nothing. Passing the event on keeps it
    // recorded, so the test can compare the number of events with the finished jobs.
    Status emit(std::string_view event, std::string_view payload) override {
        export_control().cancel = true;
        return FakeContext::emit(event, payload);
    }
};

TEST_F(BatchProcessTest, ACancelSkipsTheJobsNotYetDone) {
    CancelOnFirstReport cancelling;
    // More jobs than the pool can hold at once, so some have not started when the first ends.
    const size_t count = 2 * batch_thread_count(available_processors()) + 4;
    const fs::path a = source("a.jpg");
    nlohmann::json jobs = nlohmann::json::array();
    for (size_t i = 0; i < count; ++i) jobs.push_back(job(a, out));
    const nlohmann::json r = result(cancelling, batch_args(jobs));
    EXPECT_EQ(r["total"], count);
    EXPECT_EQ(r["cancelled"], true);
    // A skipped job counts neither as succeeded nor as failed, so `total` still covers it while
    // this sum stays below `count`.
    const uint64_t done = r["succeeded"].get<uint64_t>() + r["failed"].get<uint64_t>();
    EXPECT_LT(done, count);
    EXPECT_EQ(batch_events(cancelling).size(), done) << "no event for skipped jobs";
    EXPECT_EQ(uint64_t(std::distance(fs::directory_iterator(out), fs::directory_iterator())),
              r["succeeded"].get<uint64_t>());
}

TEST_F(BatchProcessTest, AJobWhoseMemoryCannotBeHadFailsAlone) {
    // 22,900 mm at 72 dpi: a sheet of 64,971 px a side, 12.7 GB, within the size guard.
    nlohmann::json huge = job(source("huge.jpg", 100, 100), out);
    // With the 2 mm overlap the picture's side is 22,904 mm, or 64,925 px at 72 dpi; a wrap of 23
    // px on both sides gives 64,971. The back margin is 0.
    huge["config"] = canvas_json(22900, 22900, 0);
    huge["config"]["outputDpi"] = 72;
    const uint64_t needed = uint64_t(64971) * 64971 * 3 * 2;
    // `needed` is twice the sheet at 3 bytes a pixel, about 25.3 GB. With more than that at hand
    // the job might succeed, and the test would have nothing to check.
    if (available_memory_bytes() > needed) GTEST_SKIP() << "this machine could print it";
    const nlohmann::json r = result(ctx, batch_args({huge, job(source("a.jpg"), out)}));
    EXPECT_EQ(r["succeeded"], 1);
    ASSERT_EQ(r["failed"], 1);
    EXPECT_EQ(r["errors"][0]["fileName"], "huge.jpg");
    const std::string error = r["errors"][0]["error"];
    EXPECT_EQ(error.rfind("Not enough memory: a canvas of 64971 x 64971 pixels needs ", 0), 0u)
        << error;
}

// A job that dies (here in its report) ends the batch without a summary.
struct ThrowingContext : FakeContext {
    Status emit(std::string_view, std::string_view) override {
        throw std::runtime_error("the page went away");
    }
};

TEST_F(BatchProcessTest, AJobThatDiesAnswersTheCommandsOwnText) {
    ThrowingContext throwing;
    // The exact text shows that the exception is caught and its own message is not passed on.
    EXPECT_EQ(call(throwing, batch_args({job(source("a.jpg"), out), job(source("b.jpg"), out)})),
              "error:Batch thread panicked");
}

TEST_F(BatchProcessTest, ACancelRaisedBeforeTheCallIsCleared) {
    // Stands for a cancel left over from before. The command resets the flag when it starts, or
    // one cancel would also stop the next batch.
    ctx.export_control().cancel = true;
    const nlohmann::json r = result(ctx, batch_args({job(source("a.jpg"), out)}));
    EXPECT_EQ(r["succeeded"], 1);
    EXPECT_EQ(r["cancelled"], false);
}

TEST_F(BatchProcessTest, ArgumentsAreReadBeforeAnyWork) {
    // Raised beforehand as a marker: a batch that starts work clears the flag, so finding it still
    // set at the end shows that the three refused calls stopped earlier.
    ctx.export_control().cancel = true;
    nlohmann::json args = batch_args({{{"outputDir", out.string()}}});
    EXPECT_EQ(call(ctx, args),
              "error:invalid args `jobs` for command `batch_process`: missing field `inputPath`");
    // `jobs` and `config` read, the missing `exportConfig` is reported next.
    args = batch_args(nlohmann::json::array());
    args.erase("exportConfig");
    EXPECT_EQ(call(ctx, args),
              "error:invalid args `exportConfig` for command `batch_process`: command "
              "batch_process missing required key exportConfig");
    args = batch_args(nlohmann::json::array());
    args["feather"] = "wide";
    EXPECT_EQ(
        call(ctx, args).rfind("error:invalid args `feather` for command `batch_process`: ", 0), 0u);
    EXPECT_TRUE(ctx.export_control().cancel.load()) << "a refused call leaves the flag";
    EXPECT_TRUE(ctx.events().empty());
}

TEST(BatchJobMemoryTest, EstimatedFromTheHeaderBeforeDecoding) {
    testing::TempDir dir;
    ASSERT_TRUE(testing::write_bytes(dir / "a.jpg",
                                     testing::encode_jpeg(testing::gradient_image(400, 300))));
    CanvasConfig c;
    c.width_mm = 100;
    c.height_mm = 75;
    c.output_dpi = 100;
    const uint64_t bytes =
        batch_job_peak_bytes((dir / "a.jpg").string(), c, 1, 1, false, ExportFormat::Jpeg);
    // At 100 dpi the picture is 394 x 295 px and, without borders, so is the canvas: the
    // decoded source beside the picture is the largest stage.
    EXPECT_EQ(bytes, 400u * 300 * 3 + 394u * 295 * 3);
    // At 72 dpi the 283 x 213 px picture is under a quarter of a 1200 x 900 source, which the
    // export still decodes in full: that is what the job holds beside it.
    ASSERT_TRUE(testing::write_bytes(dir / "b.jpg",
                                     testing::encode_jpeg(testing::gradient_image(1200, 900))));
    c.output_dpi = 72;
    // That is 3,240,000 + 180,837 bytes: a lower resolution shrinks the second term but not the
    // first.
    EXPECT_EQ(batch_job_peak_bytes((dir / "b.jpg").string(), c, 1, 1, false, ExportFormat::Jpeg),
              1200u * 900 * 3 + 283u * 213 * 3);
    EXPECT_EQ(batch_job_peak_bytes((dir / "none.jpg").string(), c, 1, 1, false, ExportFormat::Jpeg),
              0u);
    // A TIFF header of 3 * 2^30 px a side: its 9-byte pixels pass 64 bits (wrapped around, they
    // would be 2^60 bytes), so the job can never fit beside another.
    ASSERT_TRUE(testing::write_tiff_header(dir / "huge.tif", 3221225472u, 3221225472u, 3, 16,
                                           PHOTOMETRIC_RGB));
    // The area is 9 x 2^60 px, so 9 bytes a pixel make 81 x 2^60. As 2^64 is 16 x 2^60, wrapping
    // would leave 81 - 5 x 16 = 1 part, a value that looks like a real size. The estimate stops at
    // the largest number instead.
    EXPECT_EQ(batch_job_peak_bytes((dir / "huge.tif").string(), c, 1, 1, false, ExportFormat::Tiff),
              UINT64_MAX);
}

}  // namespace
}  // namespace tvq

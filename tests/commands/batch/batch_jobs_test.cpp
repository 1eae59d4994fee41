/*
 * Checks what is settled for a batch before any image is processed: the output name of each job,
 * the removal of clashes between those names, the reading of job records from JSON, and the canvas
 * settings a job ends up with. `batch_output_path` proposes a name from one input alone, and
 * `assign_batch_outputs` then looks at the whole list and renames where needed. The link and order
 * tests use real files in a temporary directory, because their results depend on what is on disk.
 */
#include "commands/batch/batch_jobs.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/fake_context.h"
#include "support/image_files.h"

namespace tvq {
namespace {

CanvasConfig canvas(double w, double h, WrapMethod wrap = WrapMethod::mirror()) {
    CanvasConfig c;
    c.width_mm = w;
    c.height_mm = h;
    c.wrap_method = std::move(wrap);
    return c;
}

ExportConfig format(ExportFormat f) {
    ExportConfig e;
    e.format = f;
    return e;
}

// Only the last extension is dropped, so `holiday.final.jpg` keeps `holiday.final`, and a leading
// dot does not count as one. Sizes lose their fraction and are held to the unsigned 32-bit range:
// 600.9 becomes 600, -5 becomes 0 and 1e12 becomes 4294967295. Inputs without a usable stem, such
// as `..` or a name that is not valid UTF-8, fall back to `output`.
TEST(BatchOutputPathTest, NamesTheStemTheFaceTheWrapAndTheFormat) {
    struct Case {
        const char* input;
        const char* dir;
        CanvasConfig config;
        ExportFormat format;
        const char* path;
    } cases[] = {
        {"/photos/holiday.final.jpg", "/out", canvas(600.9, 400), ExportFormat::Jpeg,
         "/out/holiday.final_canvas_600x400_mirror.jpg"},
        {"/p/IMG_0042.JPG", "/out/", canvas(600, 400), ExportFormat::Tiff,
         "/out/IMG_0042_canvas_600x400_mirror.tiff"},
        {"/p/a.png", "o", canvas(30, 40, WrapMethod::solid_color("#fff")), ExportFormat::Pdf,
         "o/a_canvas_30x40_color.pdf"},
        {"/p/noext", "/o", canvas(1, 2, WrapMethod::stretch()), ExportFormat::Jpeg,
         "/o/noext_canvas_1x2_stretch.jpg"},
        {"/p/.hidden", "/o", canvas(1, 2, WrapMethod::average_color()), ExportFormat::Jpeg,
         "/o/.hidden_canvas_1x2_average.jpg"},
        {"/p/..", "/o", canvas(-5, 1e12, WrapMethod::image_wrap()), ExportFormat::Jpeg,
         "/o/output_canvas_0x4294967295_imagewrap.jpg"},
        {"/p/b.jpg", "", canvas(10, 10), ExportFormat::Jpeg, "b_canvas_10x10_mirror.jpg"},
        {"/p/\xff.jpg", "/o", canvas(10, 10), ExportFormat::Jpeg,
         "/o/output_canvas_10x10_mirror.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(batch_output_path(c.input, c.dir, c.config, format(c.format)), c.path);
    }
}

// Jobs are settled in list order: the first to ask for a file keeps the name and a later one gets
// a number before the extension, starting at 2. In the second call `x_2.jpg` is the source of the
// fourth job, so the second job goes on to `x_3.jpg` and the third to `x_4.jpg`.
TEST(BatchOutputsTest, NoTwoJobsShareAFileAndNoneWritesOverASource) {
    testing::TempDir dir;
    const std::string out = dir.path().string();
    std::filesystem::create_directories(dir / "link-target");
    // The link has to exist on disk, since the two spellings of `c.jpg` can be recognised as one
    // file only by resolving it.
    std::filesystem::create_directory_symlink(dir / "link-target", dir / "link");
    const std::vector<std::string> inputs = {
        "/p/a.jpg", "/q/a.jpg", out + "/src_canvas_1x1_mirror.jpg", "/p/c.jpg", "/p/d.jpg", "",
    };
    const std::vector<std::string> paths = {
        out + "/a_canvas_1x1_mirror.jpg",
        out + "//a_canvas_1x1_mirror.jpg",   // the same file, spelled differently
        out + "/src_canvas_1x1_mirror.jpg",  // would be its own source
        out + "/link/c.jpg",
        out + "/link-target/c.jpg",  // the same file through a link
        "",                          // no output folder
    };
    // A path that needs no change comes back as it was spelled, and the empty path stays empty
    // instead of being numbered.
    const std::vector<std::string> expected = {
        out + "/a_canvas_1x1_mirror.jpg",     out + "/a_canvas_1x1_mirror_2.jpg",
        out + "/src_canvas_1x1_mirror_2.jpg", out + "/link/c.jpg",
        out + "/link-target/c_2.jpg",         "",
    };
    EXPECT_EQ(assign_batch_outputs(inputs, paths), expected);

    // A later job never takes a name an earlier one was moved to, nor another job's source.
    EXPECT_EQ(
        assign_batch_outputs({"/i/1", "/i/2", "/i/3", out + "/x_2.jpg"},
                             {out + "/x.jpg", out + "/x.jpg", out + "/x.jpg", "/elsewhere/y"}),
        (std::vector<std::string>{out + "/x.jpg", out + "/x_3.jpg", out + "/x_4.jpg",
                                  "/elsewhere/y"}));
}

TEST(BatchJobRecordTest, ObjectAndPositionalForms) {
    // The unknown key `extra` is ignored, and the absent `config` reads as empty, not as an error.
    auto job = json::from_value<BatchJob>(nlohmann::json::parse(
        R"({"inputPath":"/a.jpg","outputDir":"/o","orientation":"crosswise","extra":1})"));
    ASSERT_TRUE(job.ok()) << job.error();
    EXPECT_EQ(job->orientation, PrintOrientation::Crosswise);
    EXPECT_FALSE(job->config);

    // The array form may stop after the two required values. One value is too few and five are too
    // many, and each has its own message below.
    auto positional = json::from_value<BatchJob>(nlohmann::json::parse(R"(["/a.jpg","/o"])"));
    ASSERT_TRUE(positional.ok()) << positional.error();
    EXPECT_EQ(positional->output_dir, "/o");

    struct Refused {
        const char* json;
        const char* message;
    } refused[] = {
        {R"({"outputDir":"/o"})", "missing field `inputPath`"},
        {R"(["/a.jpg"])", "invalid length 1, expected struct BatchJob with 4 elements"},
        {R"(["/a.jpg","/o",null,null,5])", "invalid length 5, expected fewer elements in array"},
        {R"({"inputPath":"/a","outputDir":"/o","orientation":"up"})",
         "unknown variant `up`, expected `lengthwise` or `crosswise`"},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.json);
        auto read = json::from_value<BatchJob>(nlohmann::json::parse(r.json));
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.error(), r.message);
    }
}

TEST(BatchJobConfigTest, OrderSizeAppliesOnlyWithoutTheJobsOwnCanvas) {
    testing::TempDir dir;
    // A JPEG whose comment carries the order, size 500 x 700 mm.
    std::vector<uint8_t> jpeg = testing::encode_jpeg(RgbImage::black(8, 8));
    const std::string comment = "order=A1|item=3|customer=K9|size=500x700";
    // A comment segment is a two-byte marker, a two-byte length with the high byte first, then the
    // text. The length counts its own two bytes, so the 40 characters here give 42. With the high
    // byte fixed at 0, the text may be at most 253 characters.
    std::vector<uint8_t> segment = {0xFF, 0xFE, 0, uint8_t(comment.size() + 2)};
    segment.insert(segment.end(), comment.begin(), comment.end());
    // The segment goes in after the first two bytes, because a JPEG must begin with its
    // start-of-image marker.
    jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
    ASSERT_TRUE(testing::write_bytes(dir / "o.jpg", jpeg));

    CanvasConfig batch = canvas(600, 400);
    // Set on the batch so the test can see that the order replaces width and height only and the
    // depth carries over.
    batch.frame_depth_mm = 38;
    BatchJob job{(dir / "o.jpg").string(), "/out", std::nullopt, std::nullopt};
    const CanvasConfig from_order = resolve_batch_job_config(job, batch);
    EXPECT_EQ(from_order.width_mm, 500);
    EXPECT_EQ(from_order.height_mm, 700);
    EXPECT_EQ(from_order.frame_depth_mm, 38);
    job.config = canvas(300, 200);
    // Compared as a whole: the job's own canvas is used as it stands, with neither the order's
    // size nor the batch's values mixed in.
    EXPECT_EQ(resolve_batch_job_config(job, batch), canvas(300, 200));
    job.config.reset();
    // A file that cannot be read is not an error at this point; the batch settings come back
    // unchanged.
    job.input_path = (dir / "none.jpg").string();
    EXPECT_EQ(resolve_batch_job_config(job, batch), batch);
}

}  // namespace
}  // namespace tvq

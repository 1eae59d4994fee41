// The solid-colour wrap reads its colour text in one way wherever a print or its preview is
// made: characters, not bytes, and a pair that is not two hexadecimal digits gives 128.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "support/answers.h"
#include "support/fake_context.h"
#include "support/image_files.h"
#include "support/page_args.h"
#include "support/test_images.h"
#include "utils/base64.h"

namespace tvq {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// How many pixels of a JPEG lie within a few levels of `colour`.
size_t pixels_near(const std::vector<uint8_t>& jpeg, Rgb colour) {
    const auto decoded = testing::decode_with_turbojpeg(jpeg);
    EXPECT_TRUE(decoded.ok);
    size_t n = 0;
    for (size_t i = 0; i + 2 < decoded.rgb.size(); i += 3) {
        if (std::abs(decoded.rgb[i] - colour.r) <= 6 &&
            std::abs(decoded.rgb[i + 1] - colour.g) <= 6 &&
            std::abs(decoded.rgb[i + 2] - colour.b) <= 6) {
            ++n;
        }
    }
    return n;
}

std::vector<uint8_t> first_file_in(const fs::path& dir) {
    for (const auto& entry : fs::directory_iterator(dir)) return testing::read_bytes(entry.path());
    ADD_FAILURE() << "no file in " << dir;
    return {};
}

std::vector<uint8_t> preview_picture(const std::string& answer) {
    const std::string url = json::parse(answer.substr(3))["previewDataUrl"];
    auto bytes = base64_decode(std::string_view(url).substr(url.find(',') + 1));
    EXPECT_TRUE(bytes.ok());
    return bytes.ok() ? *bytes : std::vector<uint8_t>{};
}

struct Pipeline {
    const char* command;
    const char* config;  // the key of the canvas configuration
    std::function<void(json& args, const std::string& source, const std::string& out)> place;
    bool preview = false;  // the picture comes in the answer, not as a file
};

TEST(SolidWrapColour, EveryPrintAndPreviewReadsTheTextAlike) {
    testing::TempDir dir;
    testing::FakeContext ctx;
    const fs::path source = dir / "photo.jpg";
    ASSERT_TRUE(
        testing::write_bytes(source, testing::encode_jpeg(testing::gradient_image(600, 400))));
    const Pipeline pipelines[] = {
        {"export_canvas", "config",
         [](json& a, auto& s, auto& o) {
             a["imagePath"] = s;
             a["outputPath"] = o + "/print.jpg";
             a.erase("crop");
         }},
        {"batch_process", "config",
         [](json& a, auto& s, auto& o) {
             a["jobs"][0]["inputPath"] = s;
             a["jobs"][0]["outputDir"] = o;
         }},
        {"export_triptych", "config",
         [](json& a, auto& s, auto& o) {
             a["imagePath"] = s;
             a["outputDir"] = o;
             a.erase("crop");
         }},
        {"export_multi_panel", "canvasConfig",
         [](json& a, auto& s, auto& o) {
             a["imagePath"] = s;
             a["outputDir"] = o;
             a["panelRects"] =
                 json::parse(R"([{"index":0,"x":0,"y":0,"width":200,"height":400},)"
                             R"({"index":1,"x":200,"y":0,"width":200,"height":400},)"
                             R"({"index":2,"x":400,"y":0,"width":200,"height":400}])");
         }},
        {"export_collage", "canvasConfig",
         [](json& a, auto&, auto& o) { a["outputPath"] = o + "/collage.jpg"; }},
        {"prepare_canvas", "config",
         [](json& a, auto& s, auto&) {
             a["imagePath"] = s;
             a.erase("sourcePreview");
             a.erase("crop");
         },
         true},
        {"prepare_collage_preview", "canvasConfig", [](json&, auto&, auto&) {}, true},
    };
    // Read by characters, "+f" is no pair of hexadecimal digits: red is 128. Read by bytes with
    // a sign allowed, it would be 15.
    const Rgb characters{128, 128, 0}, bytes{15, 128, 0};
    for (const Pipeline& p : pipelines) {
        SCOPED_TRACE(p.command);
        const fs::path out = dir / "out" / p.command;
        fs::create_directories(out);
        json args = testing::page_args(p.command);
        p.place(args, source.string(), out.string());
        args[p.config]["wrapMethod"] = json::parse(R"({"type":"solidColor","color":"#+f8000"})");
        const std::string answer = testing::dispatch_and_wait(ctx, p.command, args.dump());
        ASSERT_EQ(answer.rfind("ok:", 0), 0u) << answer;
        const std::vector<uint8_t> picture =
            p.preview ? preview_picture(answer) : first_file_in(out);
        EXPECT_GT(pixels_near(picture, characters), 1000u) << "the wrap's band";
        EXPECT_EQ(pixels_near(picture, bytes), 0u);
    }
}

}  // namespace
}  // namespace tvq

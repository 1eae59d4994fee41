/*
 * Checks the upper bounds on lists that arrive in command arguments: 100 entries for panels and
 * their rectangles, 1000 for collage and template items. The helpers write JSON text with any
 * number of entries, and the tests send it through the dispatcher as a caller would. One test goes
 * past the bounds and compares the whole error text; the other sends exactly the bound and checks
 * that no entry is lost.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/canvas_config.h"
#include "records/collage.h"
#include "records/collage_template.h"
#include "records/json_engine.h"
#include "records/multi_panel.h"
#include "support/answers.h"
#include "support/fake_context.h"

namespace tvq {
namespace {

// A JSON list of `n` copies of `entry`.
std::string list_of(size_t n, const std::string& entry) {
    // The comma goes before each entry but the first, so n = 0 gives "[]" and no trailing comma
    // appears.
    std::string text = "[";
    for (size_t i = 0; i < n; ++i) {
        if (i) text += ",";
        text += entry;
    }
    return text + "]";
}

// Every panel carries index 0; only the length of the list matters to these tests.
std::string panels(size_t n) {
    return R"({"panels":)" + list_of(n, R"({"index":0,"widthMm":300,"heightMm":200})") +
           R"(,"layout":{"type":"horizontal"},"gapMm":10})";
}

std::string rects(size_t n) {
    return list_of(n, R"({"index":0,"x":0,"y":0,"width":10,"height":10})");
}

// The item is written by the record's own serializer, so its text keeps step with the fields of
// CollageItem.
std::string collage(size_t n) {
    return R"({"items":)" + list_of(n, json::to_compact(CollageItem{})) + "}";
}

// A well-formed canvas, so that the long list remains the reason for the refusal.
const std::string kCanvas = json::to_compact(CanvasConfig{});

// Panels and collage pictures are lists no real job makes long; a list far beyond any is
// refused before any work is done on it (a hundred thousand panels once took half a minute).
TEST(ListBounds, LayoutsAndCollagesBeyondTheBoundAreRefusedWithAClearError) {
    testing::FakeContext ctx;
    // 101 and 1001 are the first lengths refused. With both lists too long, prepare_assembly_view
    // names multiPanelConfig; the next case shortens that one to 2 panels so the check on
    // panelRects is reached. The paths name no prepared image, and the expected answers speak of
    // the list, not of a missing file.
    struct Case {
        const char* command;
        std::string args;
        std::string answer;
    } cases[] = {
        {"calculate_panel_arrangement",
         R"({"multiPanelConfig":)" + panels(101) +
             R"(,"imageWidth":1400,"imageHeight":1000,"frameDepthMm":0,"isImageWrap":false})",
         "error:invalid args `multiPanelConfig` for command `calculate_panel_arrangement`: a list "
         "of at most 100 entries, got 101"},
        {"prepare_assembly_view",
         R"({"imagePath":"/x.jpg","multiPanelConfig":)" + panels(100000) + R"(,"panelRects":)" +
             rects(100000) + R"(,"canvasConfig":)" + kCanvas + "}",
         "error:invalid args `multiPanelConfig` for command `prepare_assembly_view`: a list of "
         "at most 100 entries, got 100000"},
        {"prepare_assembly_view",
         R"({"imagePath":"/x.jpg","multiPanelConfig":)" + panels(2) + R"(,"panelRects":)" +
             rects(100000) + R"(,"canvasConfig":)" + kCanvas + "}",
         "error:invalid args `panelRects` for command `prepare_assembly_view`: a list of at most "
         "100 entries, got 100000"},
        {"export_multi_panel",
         R"({"imagePath":"/x.jpg","outputDir":"/tmp","multiPanelConfig":)" + panels(101) + "}",
         "error:invalid args `multiPanelConfig` for command `export_multi_panel`: a list of at "
         "most 100 entries, got 101"},
        {"prepare_collage_preview",
         R"({"collageConfig":)" + collage(1001) + R"(,"canvasConfig":)" + kCanvas + "}",
         "error:invalid args `collageConfig` for command `prepare_collage_preview`: a list of at "
         "most 1000 entries, got 1001"},
        {"export_collage",
         R"({"collageConfig":)" + collage(1001) + R"(,"canvasConfig":)" + kCanvas + "}",
         "error:invalid args `collageConfig` for command `export_collage`: a list of at most "
         "1000 entries, got 1001"},
        {"save_collage_template",
         R"({"template":{"id":"t","name":"T","isBuiltIn":false,"items":)" +
             list_of(1001, R"({"x":0,"y":0,"width":1,"height":1})") + R"(,"defaultGapMm":5}})",
         "error:invalid args `template` for command `save_collage_template`: a list of at most "
         "1000 entries, got 1001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // The whole text is compared, because it has to name the argument, the command, the bound
        // and the length received.
        EXPECT_EQ(testing::dispatch_and_wait(ctx, c.command, c.args), c.answer);
    }
    // Nothing was stored.
    EXPECT_EQ(testing::dispatch_and_wait(ctx, "list_collage_templates", "{}").find("\"t\""),
              std::string::npos);
}

TEST(ListBounds, ListsUpToTheBoundAreTakenAsBefore) {
    // The lists here have exactly the bound's length, which must still pass: a check written with
    // >= instead of > would fail this test while the one above stayed green.
    testing::FakeContext ctx;
    const std::string arranged = testing::dispatch_and_wait(
        ctx, "calculate_panel_arrangement",
        R"({"multiPanelConfig":)" + panels(kMaxPanels) +
            R"(,"imageWidth":60000,"imageHeight":1000,"frameDepthMm":0,"isImageWrap":false})");
    // The answer holds a hundred rectangles, so a failure prints just its first 200 characters.
    ASSERT_EQ(arranged.rfind("ok:", 0), 0u) << arranged.substr(0, 200);
    auto answer = nlohmann::json::parse(arranged.substr(3));
    EXPECT_EQ(answer["rects"].size(), kMaxPanels);

    const std::string saved = testing::dispatch_and_wait(
        ctx, "save_collage_template",
        R"({"template":{"id":"t","name":"T","isBuiltIn":false,"items":)" +
            list_of(kMaxCollageItems, R"({"x":0,"y":0,"width":1,"height":1})") +
            R"(,"defaultGapMm":5}})");
    EXPECT_EQ(saved, "ok:null");
    // Reads the template back from the store, since "ok:null" alone does not show that all the
    // items were kept.
    auto stored = load_collage_templates(ctx);
    ASSERT_TRUE(stored.ok()) << stored.error();
    ASSERT_EQ(stored->size(), 1u);
    EXPECT_EQ(stored->front().items.size(), kMaxCollageItems);
}

}  // namespace
}  // namespace tvq

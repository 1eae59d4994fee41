#include "records/collage_template.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <thread>

#include "support/fake_context.h"
#include "support/run_command.h"
#include "utils/atomic_file.h"

namespace tvq {
namespace {

namespace fs = std::filesystem;
using testing::run_command;

class CollageTemplates : public ::testing::Test {
  protected:
    fs::path folder() const { return ctx.root() / "data" / "com.tolvance.desktop"; }
    fs::path file() const { return folder() / "collage_templates.json"; }
    void put(std::string_view bytes) {
        fs::create_directories(folder());
        std::ofstream(file(), std::ios::binary) << bytes;
    }
    std::string on_disk() const { return read_file(file()).value(); }
    std::string save(std::string_view template_json) {
        return run_command(ctx, "save_collage_template",
                           R"({"template":)" + std::string(template_json) + "}");
    }

    testing::FakeContext ctx;
};

constexpr std::string_view kPlain =
    R"({"id":"user-1","name":"Vorlagen 1","isBuiltIn":false,"defaultGapMm":5,)"
    R"("items":[{"x":0,"y":0.5,"width":0.49,"height":0.5}]})";

TEST_F(CollageTemplates, NoFileListsEmptyButMakesTheFolder) {
    EXPECT_EQ(run_command(ctx, "list_collage_templates"), "ok:[]");
    EXPECT_TRUE(fs::is_directory(folder()));
    EXPECT_FALSE(fs::exists(file()));
    EXPECT_EQ(run_command(ctx, "delete_collage_template", R"({"templateId":"x"})"), "ok:null");
    EXPECT_EQ(on_disk(), "[]");
}

TEST_F(CollageTemplates, SavedTemplateIsWrittenPrettyAndListedCompact) {
    ASSERT_EQ(save(R"({"id":"user-7","name":"Rahmen","isBuiltIn":true,"defaultGapMm":5,"extra":1,
                       "items":[{"x":0,"y":0,"width":1,"height":0.5,"rotation":null,"label":"a"},
                                {"opacity":0.5,"shadow":{"offsetY":2,"offsetX":1,"blur":3,
                                 "color":"#000000"},"border":{"color":"#ffffff","widthMm":2},
                                 "rotation":0,"height":1,"width":2,"y":3,"x":4}]})"),
              "ok:null");
    EXPECT_EQ(on_disk(), R"([
  {
    "id": "user-7",
    "name": "Rahmen",
    "isBuiltIn": true,
    "items": [
      {
        "x": 0.0,
        "y": 0.0,
        "width": 1.0,
        "height": 0.5
      },
      {
        "x": 4.0,
        "y": 3.0,
        "width": 2.0,
        "height": 1.0,
        "rotation": 0.0,
        "border": {
          "widthMm": 2.0,
          "color": "#ffffff"
        },
        "shadow": {
          "color": "#000000",
          "blur": 3.0,
          "offsetX": 1.0,
          "offsetY": 2.0
        },
        "opacity": 0.5
      }
    ],
    "defaultGapMm": 5.0
  }
])");
    EXPECT_EQ(run_command(ctx, "list_collage_templates"),
              R"(ok:[{"id":"user-7","name":"Rahmen","isBuiltIn":true,"items":[)"
              R"({"x":0.0,"y":0.0,"width":1.0,"height":0.5},{"x":4.0,"y":3.0,"width":2.0,)"
              R"("height":1.0,"rotation":0.0,"border":{"widthMm":2.0,"color":"#ffffff"},)"
              R"("shadow":{"color":"#000000","blur":3.0,"offsetX":1.0,"offsetY":2.0},)"
              R"("opacity":0.5}],"defaultGapMm":5.0}])");
}

TEST_F(CollageTemplates, SaveReplacesTheFirstOfAnIdInPlaceAndDeleteRemovesAll) {
    put(R"([{"id":"a","name":"1","isBuiltIn":false,"items":[],"defaultGapMm":5},
            {"id":"b","name":"2","isBuiltIn":false,"items":[],"defaultGapMm":5},
            {"id":"a","name":"3","isBuiltIn":false,"items":[],"defaultGapMm":5}])");
    ASSERT_EQ(save(R"({"id":"a","name":"new","isBuiltIn":false,"items":[],"defaultGapMm":1})"),
              "ok:null");
    ASSERT_EQ(save(R"({"id":"A","name":"case","isBuiltIn":false,"items":[],"defaultGapMm":1})"),
              "ok:null");
    auto names = [&] {
        auto list = load_collage_templates(ctx);
        if (!list) return list.error();
        std::string s;
        for (const auto& t : *list) s += t.id + "=" + t.name + " ";
        return s;
    };
    EXPECT_EQ(names(), "a=new b=2 a=3 A=case ");
    ASSERT_EQ(run_command(ctx, "delete_collage_template", R"({"templateId":"a"})"), "ok:null");
    EXPECT_EQ(names(), "b=2 A=case ");
    ASSERT_EQ(run_command(ctx, "delete_collage_template", R"({"templateId":"zz"})"), "ok:null");
    EXPECT_EQ(names(), "b=2 A=case ");
}

TEST_F(CollageTemplates, DamagedFileFailsEveryCommandAndStaysUntouched) {
    struct Case {
        const char* file;
        const char* error;
    };
    const Case cases[] = {
        {"", "Failed to parse templates file: EOF while parsing a value at line 1 column 0"},
        {"{}",
         "Failed to parse templates file: invalid type: map, expected a sequence at line 1 "
         "column 0"},
        {"[] x", "Failed to parse templates file: trailing characters at line 1 column 4"},
        {R"([{"id":"a","name":"n","isBuiltIn":false,"items":[]}])",
         "Failed to parse templates file: missing field `defaultGapMm` at line 1 column 51"},
        {R"([{"id":"a","name":"n","isBuiltIn":false,"items":[{"y":0,"width":1,"height":1}],)"
         R"("defaultGapMm":5}])",
         "Failed to parse templates file: missing field `x` at line 1 column 77"},
        {"[\xff]", "Failed to read templates file: stream did not contain valid UTF-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        put(c.file);
        EXPECT_EQ(run_command(ctx, "list_collage_templates"), std::string("error:") + c.error);
        EXPECT_EQ(save(kPlain), std::string("error:") + c.error);
        EXPECT_EQ(run_command(ctx, "delete_collage_template", R"({"templateId":"a"})"),
                  std::string("error:") + c.error);
        EXPECT_EQ(on_disk(), c.file);
        EXPECT_FALSE(fs::exists(folder() / "collage_templates.json.bad"));
    }
}

TEST_F(CollageTemplates, MalformedArgumentsFailBeforeTheFileIsRead) {
    put("not json");
    EXPECT_EQ(save(R"({"id":"a","name":"n","isBuiltIn":false,"defaultGapMm":5,
                       "items":[{"x":0,"y":0,"width":1}]})"),
              "error:invalid args `template` for command `save_collage_template`: missing field "
              "`height`");
    EXPECT_EQ(save(R"({"id":"a","name":"n","isBuiltIn":false,"defaultGapMm":null,"items":[]})"),
              "error:invalid args `template` for command `save_collage_template`: invalid type: "
              "unit value, expected f64");
    EXPECT_EQ(save(R"({"id":"a","name":"n","isBuiltIn":0,"defaultGapMm":5,"items":[]})"),
              "error:invalid args `template` for command `save_collage_template`: invalid type: "
              "integer `0`, expected a boolean");
    EXPECT_EQ(run_command(ctx, "save_collage_template", "{}"),
              "error:invalid args `template` for command `save_collage_template`: command "
              "save_collage_template missing required key template");
    EXPECT_EQ(run_command(ctx, "delete_collage_template", R"({"templateId":5})"),
              "error:invalid args `templateId` for command `delete_collage_template`: invalid "
              "type: integer `5`, expected a string");
    EXPECT_EQ(on_disk(), "not json");
}

TEST_F(CollageTemplates, FolderProblemsHaveTheirOwnTexts) {
    // A file where the application folder should be.
    fs::create_directories(ctx.root() / "data");
    std::ofstream(folder()) << "x";
    const std::string got = run_command(ctx, "list_collage_templates");
    EXPECT_EQ(got.rfind("error:Failed to create app data dir: ", 0), 0u) << got;
    fs::remove(folder());

    if (::geteuid() != 0) {
        fs::create_directories(folder());
        put("[]");
        ::chmod(folder().c_str(), 0500);
        EXPECT_EQ(save(kPlain).rfind("error:Failed to write templates file: ", 0), 0u);
        ::chmod(folder().c_str(), 0700);
        EXPECT_EQ(on_disk(), "[]");
    }
}

TEST_F(CollageTemplates, ConcurrentSavesKeepEveryTemplate) {
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&, i] {
            CollageTemplate t;
            t.id = "user-" + std::to_string(i);
            t.name = "n";
            ASSERT_TRUE(save_collage_template(ctx, t).ok());
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(load_collage_templates(ctx).value().size(), 8u);
}

}  // namespace
}  // namespace tvq

// The core's answers to the page's own calls (tests/data/page_command_args.json, made by the
// page's tests), given on real files, are kept in tests/data/core_answers.json, and the events
// those calls send on their way in tests/data/core_events.json; the page's tests check each
// against the type the page declares for its command or event. A renamed or retyped field
// fails the page's suite; an answer or event that changes here fails this test until the file
// is written anew with TVQ_WRITE_ANSWERS=1.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "commands/app.h"
#include "support/answers.h"
#include "support/fake_context.h"
#include "support/image_files.h"
#include "support/page_calls.h"
#include "support/test_images.h"
#include "utils/base64.h"

namespace tvq {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Not asked here: the bridge's own "ping" is no call of the page's, and the update check asks
// the product's web site, which a test cannot reach.
const std::set<std::string> kNotAsked = {"ping", "check_for_updates"};

// The page's placeholder paths lead into `root`, where the files they name exist, and its
// placeholder source preview is a real one.
json rooted(const json& value, const std::string& root, const std::string& preview) {
    if (value.is_string()) {
        std::string s = value.get<std::string>();
        if (s.starts_with("/nonexistent")) s = root + s.substr(std::string("/nonexistent").size());
        if (s == "data:s" || s == "data:image/jpeg;base64,AAAA") s = preview;
        return s;
    }
    json out = value;
    if (value.is_object()) {
        for (auto& [key, item] : out.items()) item = rooted(item, root, preview);
    } else if (value.is_array()) {
        for (auto& item : out) item = rooted(item, root, preview);
    }
    return out;
}

// What changes from run to run becomes a fixed value of the same type: the temporary folders,
// generated ids, dates and times, and the bytes of pictures (only their kind is kept).
json steady(const json& value, const std::vector<std::string>& roots) {
    static const std::regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
    static const std::regex date("\\d{4}-\\d\\d-\\d\\d(T[0-9:.]+(Z|[+-]\\d\\d:\\d\\d)?)?");
    if (value.is_string()) {
        std::string s = value.get<std::string>();
        if (s.starts_with("data:") && s.find(',') != std::string::npos) {
            return s.substr(0, s.find(',') + 1) + "…";
        }
        for (const std::string& root : roots) {
            for (auto at = s.find(root); at != std::string::npos; at = s.find(root)) {
                s.replace(at, root.size(), "/answers");
            }
        }
        s = std::regex_replace(s, uuid, "00000000-0000-4000-8000-000000000000");
        return std::regex_replace(s, date, "2027-01-01");
    }
    json out = value;
    if (value.is_object()) {
        for (auto& [key, item] : out.items()) item = steady(item, roots);
    } else if (value.is_array()) {
        for (auto& item : out) item = steady(item, roots);
    }
    return out;
}

TEST(PageAnswers, EveryCallOfThePageIsAnsweredAsKept) {
    testing::FakeContext ctx;
    testing::TempDir files;
    const std::string root = files.path().string();
    for (const char* folder : {"photos", "logos", "out"}) fs::create_directories(files / folder);
    // The page's tests show a 6000 x 4000 image; its crops and panels are made for that size.
    ASSERT_TRUE(testing::write_bytes(files / "photos/a.jpg",
                                     testing::encode_jpeg(testing::gradient_image(6000, 4000))));
    const std::string preview =
        "data:image/jpeg;base64," +
        base64_encode(testing::encode_jpeg(testing::gradient_image(600, 400)));
    ASSERT_TRUE(testing::write_bytes(files / "photos/b.jpg",
                                     testing::encode_jpeg(testing::gradient_image(400, 600))));
    for (const char* logo : {"logos/new.png", "logos/logo-1.png"}) {
        ASSERT_TRUE(
            testing::write_png(files / logo, testing::patterned(64, 32, PixelLayout::Rgba8)));
    }

    // The page's calls with arguments, the deletions last so that what they delete is there,
    // each on the ids the core gave what it stored.
    std::vector<std::pair<std::string, json>> calls;
    for (const std::string& name : testing::kCalledWithoutArguments) {
        if (!kNotAsked.contains(name)) calls.emplace_back(name, json::object());
    }
    std::vector<std::pair<std::string, json>> deletions;
    for (const json& call : testing::read_json_file(testing::kPageCallsFile)) {
        const std::string name = call.at(0).get<std::string>();
        (name.starts_with("delete_") ? deletions : calls)
            .emplace_back(name, rooted(call.at(1), root, preview));
    }
    calls.insert(calls.end(), deletions.begin(), deletions.end());
    // A batch whose image is gone, so that a failed job's summary and progress are kept too.
    const auto batch =
        std::ranges::find_if(calls, [](const auto& call) { return call.first == "batch_process"; });
    ASSERT_NE(batch, calls.end());
    json gone = batch->second;
    gone["/jobs/0/inputPath"_json_pointer] = root + "/photos/gone.jpg";
    calls.emplace_back("batch_process", gone);

    std::map<std::string, std::string> ids;  // kind of record -> id the core gave it
    const std::map<std::string, std::pair<std::string, json::json_pointer>> takes_id = {
        {"update_logo", {"logo", json::json_pointer("/profile/id")}},
        {"delete_logo", {"logo", json::json_pointer("/logoId")}},
        {"delete_preset", {"preset", json::json_pointer("/presetId")}},
        {"delete_calibration_profile", {"calibration", json::json_pointer("/id")}},
        {"set_calibration_profile_orientation", {"calibration", json::json_pointer("/id")}},
    };
    json answers = json::object();
    for (auto& [name, args] : calls) {
        if (auto it = takes_id.find(name); it != takes_id.end() && ids.contains(it->second.first)) {
            args[it->second.second] = ids[it->second.first];
        }
        if (name == "update_logo" && ids.contains("logo-file")) {
            // The page sends back the profile the core gave, with its image where the store
            // keeps it.
            args["/profile/filePath"_json_pointer] = ids["logo-file"];
        }
        const std::string answer = testing::dispatch_and_wait(ctx, name, args.dump());
        if (!answer.starts_with("ok:")) {
            ADD_FAILURE() << name << " " << args.dump().substr(0, 200) << ": " << answer;
            continue;
        }
        const json value = json::parse(answer.substr(3));
        if (name == "upload_logo") {
            ids["logo"] = value.at("id").get<std::string>();
            ids["logo-file"] = value.at("filePath").get<std::string>();
        }
        if (name == "save_calibration_profile")
            ids["calibration"] = value.at("id").get<std::string>();
        if (name == "save_preset")
            ids["preset"] = args.at("/preset/id"_json_pointer).get<std::string>();
        answers[name].push_back(steady(value, {root, ctx.root().string()}));
    }

    testing::expect_as_kept("core_answers.json", answers);

    // The page has taken the files that came before it was ready; later ones come as an event.
    hand_over_open_files(ctx, {root + "/photos/a.jpg", root + "/photos/b.jpg"});
    // Each event's distinct payloads, sorted: workers send them in no fixed order.
    json events = json::object();
    for (const auto& [name, payload] : ctx.events()) {
        events[name].push_back(steady(json::parse(payload), {root, ctx.root().string()}));
    }
    for (auto& [name, payloads] : events.items()) {
        std::vector<json> distinct(payloads.begin(), payloads.end());
        std::ranges::sort(distinct);
        distinct.erase(std::ranges::unique(distinct).begin(), distinct.end());
        payloads = distinct;
    }
    testing::expect_as_kept("core_events.json", events);
}

}  // namespace
}  // namespace tvq

// The arguments the page sends, as its own test records them in tests/data/page_command_args.json,
// go through the argument readers of every command the core serves: a key that a reader
// requires and the page leaves out, or a value of the wrong shape, fails here.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "commands/command_table.h"
#include "support/fake_context.h"
#include "utils/atomic_file.h"

namespace tvq {
namespace {

// Commands the page calls without arguments; every other command must appear in the file.
const std::set<std::string> kWithoutArguments = {
    "ping",
    "get_app_info",
    "take_pending_open_files",
    "check_for_updates",
    "load_settings",
    "get_recent_files",
    "list_presets",
    "list_logos",
    "cancel_export",
    "list_collage_templates",
    "list_calibration_profiles",
};

nlohmann::json page_calls() {
    const auto file = std::filesystem::path(__FILE__).parent_path().parent_path() / "data" /
                      "page_command_args.json";
    auto text = read_file(file);
    if (!text) ADD_FAILURE() << file << ": " << text.error();
    return text ? nlohmann::json::parse(text.value()) : nlohmann::json::array();
}

// Only the reading of the arguments matters here: a heavy command's work is not started, and
// a failure of the work itself (a missing file, an unknown id) is not the readers' concern.
std::string reader_failure(const CommandSpec& spec, AppContext& ctx, const CommandArgs& args) {
    if (spec.kind == CommandKind::Heavy) {
        auto work = spec.prepare(ctx, args);
        return work ? "" : work.error();
    }
    auto answer = spec.handler(ctx, args);
    return answer ? "" : answer.error();
}

TEST(PageCommandArgs, EveryCallOfThePageIsReadByItsCommand) {
    const nlohmann::json calls = page_calls();
    ASSERT_TRUE(calls.is_array());
    ASSERT_FALSE(calls.empty());
    std::set<std::string> called;
    for (const auto& call : calls) {
        const std::string name = call.at(0).get<std::string>();
        called.insert(name);
        const CommandSpec* spec = find_command(name);
        if (!spec) continue;  // not served by the core yet
        testing::FakeContext ctx;
        const std::string failure = reader_failure(*spec, ctx, call.at(1));
        EXPECT_FALSE(failure.starts_with("invalid args")) << name << ": " << failure;
    }
    for (const CommandSpec& spec : command_table()) {
        if (kWithoutArguments.contains(spec.name)) continue;
        EXPECT_TRUE(called.contains(spec.name)) << spec.name << " is missing from the page's calls";
    }
}

}  // namespace
}  // namespace tvq

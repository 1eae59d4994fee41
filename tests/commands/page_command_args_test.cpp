// The arguments the page sends, as its own test records them in tests/data/page_command_args.json,
// go through the argument readers of every command the core serves: a key that a reader
// requires and the page leaves out, or a value of the wrong shape, fails here.

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "commands/command_table.h"
#include "support/fake_context.h"
#include "support/page_calls.h"

namespace tvq {
namespace {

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
    const nlohmann::json calls = testing::read_json_file(testing::kPageCallsFile);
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
        if (testing::kCalledWithoutArguments.contains(spec.name)) continue;
        EXPECT_TRUE(called.contains(spec.name)) << spec.name << " is missing from the page's calls";
    }
}

}  // namespace
}  // namespace tvq

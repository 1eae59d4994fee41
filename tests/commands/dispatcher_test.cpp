/*
 * Runs the dispatcher on a small table of made-up commands that succeed, fail or throw at each
 * stage, and checks the text that reaches the caller. Tests look up a name with dispatch_in, which
 * delivers the answer to a numbered sink in Answers, written as "ok:" or "error:" plus the text.
 * Immediate and task commands answer from their handler; heavy ones first run prepare and then the
 * work it returns. The last tests use CommandReply on its own to check that one answer, and no
 * more, gets out.
 */
#include "commands/dispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/answers.h"
#include "support/fake_context.h"

namespace tvq {
namespace {

using testing::Answers;

// Builds any entry that answers from a handler. Task commands use it too, by passing their kind as
// the last argument.
CommandSpec immediate(std::string name,
                      std::function<CommandAnswer(AppContext&, const CommandArgs&)> handler,
                      CommandKind kind = CommandKind::Immediate) {
    CommandSpec spec;
    spec.name = std::move(name);
    spec.kind = kind;
    spec.handler = std::move(handler);
    return spec;
}

// Puts the command's name into the text, so a heavy command that answered with another entry's
// fallback would be noticed.
std::string name_lost_text(const std::string& name) {
    return name + " thread panicked";
}

CommandSpec heavy(std::string name,
                  std::function<Result<HeavyWork>(AppContext&, const CommandArgs&)> prepare) {
    CommandSpec spec;
    spec.name = std::move(name);
    spec.kind = CommandKind::Heavy;
    spec.prepare = std::move(prepare);
    // Reads spec.name rather than name, which was moved from above and no longer holds a reliable
    // value.
    spec.lost_worker_text = name_lost_text(spec.name);
    return spec;
}

// Global because the lambda in the static table captures nothing, and atomic so that it may be set
// on one thread and read on another.
std::atomic<bool> g_prepared_flag{false};

const std::vector<CommandSpec>& test_table() {
    // Allocated once and not deleted, so the entries stay valid for a worker that is still running
    // while static objects are destroyed at exit.
    static const auto* table = new std::vector<CommandSpec>{
        immediate("echo", [](AppContext&, const CommandArgs& a) { return JsonText(a.dump()); }),
        immediate(
            "task_echo", [](AppContext&, const CommandArgs& a) { return JsonText(a.dump()); },
            CommandKind::Task),
        immediate("sync_fails",
                  [](AppContext&, const CommandArgs&) -> CommandAnswer {
                      // A returned Failure is an expected error, and its text reaches the caller
                      // unchanged.
                      return Failure{"Read failed: nope"};
                  }),
        immediate("sync_throws",
                  [](AppContext&, const CommandArgs&) -> CommandAnswer {
                      // An exception's own text does not reach the caller: the answer names the
                      // command, not "boom".
                      throw std::runtime_error("boom");
                  }),
        immediate(
            "task_throws",
            [](AppContext&, const CommandArgs&) -> CommandAnswer { throw std::bad_alloc(); },
            CommandKind::Task),
        heavy("heavy_ok",
              [](AppContext&, const CommandArgs& a) -> Result<HeavyWork> {
                  // Read during prepare and captured by value, because the returned work runs
                  // after prepare has ended and must not refer to its arguments. Without an n the
                  // value is 0; with 21 the answer is 42.
                  int n = a.value("n", 0);
                  return HeavyWork([n] { return JsonText(std::to_string(n * 2)); });
              }),
        heavy("heavy_fails",
              [](AppContext&, const CommandArgs&) -> Result<HeavyWork> {
                  // Work that returns a Failure keeps its own text; only work that throws is
                  // answered with the lost-worker text.
                  return HeavyWork(
                      []() -> CommandAnswer { return Failure{"Crop area is invalid"}; });
              }),
        heavy("heavy_throws",
              [](AppContext&, const CommandArgs&) -> Result<HeavyWork> {
                  return HeavyWork([]() -> CommandAnswer { throw std::runtime_error("died"); });
              }),
        heavy("heavy_out_of_memory",
              [](AppContext&, const CommandArgs&) -> Result<HeavyWork> {
                  // std::bad_alloc does not derive from std::runtime_error, so this checks that a
                  // second kind of exception ends in the same answer.
                  return HeavyWork([]() -> CommandAnswer { throw std::bad_alloc(); });
              }),
        heavy("heavy_bad_args",
              [](AppContext&, const CommandArgs&) -> Result<HeavyWork> {
                  return Failure{"invalid args `x` for command `heavy_bad_args`: bad"};
              }),
        heavy("heavy_prepare_throws",
              [](AppContext&, const CommandArgs&) -> Result<HeavyWork> {
                  // A throw in prepare is answered with the lost-worker text as well, not with the
                  // "failed unexpectedly" text of the handler commands.
                  throw std::runtime_error("no");
              }),
        heavy("heavy_sets_flag",
              [](AppContext&, const CommandArgs& a) -> Result<HeavyWork> {
                  // Refuses before the flag is set, so the flag shows whether prepare got past its
                  // argument check.
                  if (!a.is_object() || !a.contains("ok")) return Failure{"missing ok"};
                  g_prepared_flag = true;
                  return HeavyWork([] { return JsonText("null"); });
              }),
    };
    return *table;
}

struct Case {
    const char* name;
    const char* args;
    const char* expected;
};

class DispatcherTest : public ::testing::Test {
  protected:
    // Makes one call and returns its answer as text, or "declined" when the name is not in the
    // table. It also checks that no second answer followed, so each test using it covers that too.
    std::string call(std::string_view name, const char* args = "{}") {
        Answers answers;
        bool served =
            dispatch_in(test_table(), ctx_, name, CommandArgs::parse(args), answers.sink(0));
        // Must return before await, since these checks treat a declined call as one without an
        // answer to wait for.
        if (!served) return "declined";
        std::string got = answers.await(0);
        // A late second answer would show up here.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(answers.of(0).size(), 1u) << name;
        return got;
    }

    testing::FakeContext ctx_;
};

TEST_F(DispatcherTest, AnswersEveryKindOnceAndMapsLostWorkersToTheirText) {
    const Case cases[] = {
        {"echo", R"({"a":1})", R"(ok:{"a":1})"},
        {"echo", "[1,2]", "ok:[1,2]"},
        {"task_echo", "null", "ok:null"},
        {"sync_fails", "{}", "error:Read failed: nope"},
        {"sync_throws", "{}", "error:Command sync_throws failed unexpectedly"},
        {"task_throws", "{}", "error:Command task_throws failed unexpectedly"},
        {"heavy_ok", R"({"n":21})", "ok:42"},
        {"heavy_fails", "{}", "error:Crop area is invalid"},
        {"heavy_throws", "{}", "error:heavy_throws thread panicked"},
        {"heavy_out_of_memory", "{}", "error:heavy_out_of_memory thread panicked"},
        {"heavy_bad_args", "{}", "error:invalid args `x` for command `heavy_bad_args`: bad"},
        {"heavy_prepare_throws", "{}", "error:heavy_prepare_throws thread panicked"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(call(c.name, c.args), c.expected) << c.name;
    }
}

TEST_F(DispatcherTest, MatchesNamesExactly) {
    // Covers letter case, spaces on either side, a longer name, a shorter one, the empty name and
    // a trailing newline: lookup neither trims nor folds case nor accepts a prefix.
    for (const char* name : {"Echo", "ECHO", " echo", "echo ", "echo2", "ech", "", "echo\n"}) {
        EXPECT_EQ(call(name), "declined") << '"' << name << '"';
    }
    // The name goes into the text untrimmed, so its trailing space and the one that follows give
    // two spaces before "not found".
    EXPECT_EQ(command_not_found_text("Ping "), "Command Ping  not found");
}

TEST_F(DispatcherTest, FailedPreparationDoesNoWork) {
    // The flag is shared by the whole process, so it is reset to keep an earlier run of this test
    // from deciding the result.
    g_prepared_flag = false;
    EXPECT_EQ(call("heavy_sets_flag", "{}"), "error:missing ok");
    EXPECT_FALSE(g_prepared_flag);
    EXPECT_EQ(call("heavy_sets_flag", R"({"ok":1})"), "ok:null");
    EXPECT_TRUE(g_prepared_flag);
}

TEST_F(DispatcherTest, SyncCommandsAnswerBeforeDispatchReturns) {
    Answers answers;
    ASSERT_TRUE(dispatch_in(test_table(), ctx_, "echo", CommandArgs::object(), answers.sink(0)));
    // Read without waiting: an immediate command has to have answered by the time dispatch_in
    // returns.
    EXPECT_EQ(answers.of(0), std::vector<std::string>{"ok:{}"});
}

TEST_F(DispatcherTest, ManyConcurrentCallsAreEachAnsweredOnce) {
    const char* names[] = {"echo",         "task_echo",   "heavy_ok",
                           "heavy_throws", "task_throws", "heavy_bad_args"};
    // 8 threads of 60 calls make 480 calls, and with six names each command is called 80 times.
    constexpr int kThreads = 8;
    constexpr int kPerThread = 60;
    Answers answers;
    std::vector<std::thread> callers;
    for (int t = 0; t < kThreads; ++t) {
        // Takes t by value because the loop goes on changing it. The rest is captured by
        // reference, which holds because the threads are joined before those locals go away.
        callers.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                // Unique across threads: call 5 of thread 2 is 125, and 125 % 6 = 5 picks
                // heavy_bad_args. The checks below work out the name from the number in the same
                // way.
                int id = t * kPerThread + i;
                const char* name = names[id % std::size(names)];
                // The nested braces build an object with one key, {"n": id}, which heavy_ok
                // doubles.
                CommandArgs args = {{"n", id}};
                dispatch_in(test_table(), ctx_, name, std::move(args), answers.sink(id));
            }
        });
    }
    // After the joins each call has been dispatched, but tasks and workers may still be running,
    // hence the wait that follows.
    for (auto& c : callers) c.join();
    ASSERT_TRUE(answers.wait_for(kThreads * kPerThread));
    // Leaves time for surplus answers to arrive, which the check for exactly one answer per call
    // would then catch.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    auto all = answers.all();
    ASSERT_EQ(all.size(), static_cast<std::size_t>(kThreads * kPerThread));
    for (const auto& [id, got] : all) {
        ASSERT_EQ(got.size(), 1u) << "call " << id;
        std::string name = names[id % std::size(names)];
        if (name == "heavy_ok") {
            // Ties the answer to its own call: number 8 runs heavy_ok and must get 16, so answers
            // swapped between calls would fail.
            EXPECT_EQ(got[0], "ok:" + std::to_string(id * 2));
        } else if (name == "heavy_throws") {
            EXPECT_EQ(got[0], "error:heavy_throws thread panicked");
        }
    }
}

TEST(CommandReplyTest, FirstAnswerWinsAndADroppedReplyAnswersItsFallback) {
    Answers answers;
    {
        CommandReply reply(answers.sink(0), "Export thread panicked");
        // Copies share one answered state: once copy has answered, reply returns false and its "2"
        // is dropped.
        CommandReply copy = reply;
        EXPECT_TRUE(copy.answer(JsonText("1")));
        EXPECT_FALSE(reply.answer(JsonText("2")));
    }
    { CommandReply dropped(answers.sink(1), "Export thread panicked"); }
    {
        CommandReply reply(answers.sink(2), "Batch thread panicked");
        // The thread's copy is gone after the join without having answered. That alone must not
        // send the fallback, because reply still exists; it goes out when the last copy is
        // destroyed at the end of this block.
        std::thread([reply] {}).join();      // a worker that ended without answering
        EXPECT_TRUE(answers.of(2).empty());  // another copy is still alive
    }
    // Checked after the blocks have ended, so this also shows that destroying an answered reply
    // does not add its fallback.
    EXPECT_EQ(answers.of(0), std::vector<std::string>{"ok:1"});
    EXPECT_EQ(answers.of(1), std::vector<std::string>{"error:Export thread panicked"});
    EXPECT_EQ(answers.of(2), std::vector<std::string>{"error:Batch thread panicked"});
}

TEST(CommandReplyTest, ASinkThatThrowsDoesNotEscape) {
    CommandReply reply([](CommandAnswer) { throw std::runtime_error("sink"); }, "lost");
    // Returns true although the sink threw: the answer counts as given, and the exception stays
    // inside answer instead of reaching the thread that called it.
    EXPECT_TRUE(reply.answer(JsonText("null")));
}

}  // namespace
}  // namespace tvq

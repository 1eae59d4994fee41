/*
 * Runs the app commands by name through the dispatcher against a fake host and compares the answer
 * text exactly, error wording included. Most tests go through `call`, which turns a name and JSON
 * argument text into the text of the answer; one test uses `dispatch_in` with a command table of
 * its own to pin down how arguments are read. The last two tests follow opened file paths, which
 * are queued in the context until they are taken for the first time and are sent as `open-files`
 * events from then on. That switch is one-way, so the order of handing over and taking matters in
 * them.
 */
#include "commands/app.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "commands/command_args.h"
#include "commands/dispatcher.h"
#include "support/answers.h"
#include "support/fake_context.h"

namespace tvq {
namespace {

// A context that records what the menu commands ask of the host.
class MenuContext : public testing::FakeContext {
  public:
    // The view is copied into a string, so the record stays valid after the caller's text is gone.
    // Calls are kept in order, which lets a test compare the whole sequence.
    void install_menu(std::string_view lang) override { menus.emplace_back(lang); }
    void set_menu_check(std::string_view id, bool checked) override {
        checks.emplace_back(std::string(id) + "=" + (checked ? "true" : "false"));
    }
    std::vector<std::string> menus;
    std::vector<std::string> checks;
};

// Returns what a caller would see for one command: the not-found text when dispatch refuses the
// name, otherwise the answer delivered to slot 0, success and failure alike.
std::string call(AppContext& ctx, std::string_view name, const std::string& args) {
    testing::Answers answers;
    if (!dispatch(ctx, name, CommandArgs::parse(args), answers.sink(0))) {
        return command_not_found_text(name);
    }
    std::string got = answers.await(0);
    // Cuts everything up to and including the first colon; colons later in the answer stay, as in
    // error messages. Without any colon, `find` gives `npos`, adding 1 wraps to 0 and the text is
    // returned whole.
    return got.substr(got.find(':') + 1);
}

TEST(AppCommandsTest, AnswersAsSpecified) {
    MenuContext ctx;
    struct Case {
        const char* name;
        const char* args;
        const char* expected;
    };
    // Names match exactly: case, a leading or trailing space and an extra letter each make a
    // different, unknown command. Commands without parameters accept any JSON value as arguments,
    // while `set_menu_language` treats an array like an object that lacks the key. In the last row
    // both arguments are bad, yet only `id` is reported because it is read first.
    const Case cases[] = {
        {"ping", "{}", R"("pong")"},
        {"ping", R"({"unused":1})", R"("pong")"},
        {"ping", "[1]", R"("pong")"},
        {"ping", "null", R"("pong")"},
        {"get_app_info", "{}",
         R"({"version":"26.0.7","buildNumber":559,"buildDate":"2026-12-17"})"},
        {"get_app_info", "7", R"({"version":"26.0.7","buildNumber":559,"buildDate":"2026-12-17"})"},
        {"Ping", "{}", "Command Ping not found"},
        {"ping ", "{}", "Command ping  not found"},
        {" ping", "{}", "Command  ping not found"},
        {"pingg", "{}", "Command pingg not found"},
        {"set_menu_language", "{}",
         "invalid args `lang` for command `set_menu_language`: command set_menu_language "
         "missing required key lang"},
        {"set_menu_language", "[\"en\"]",
         "invalid args `lang` for command `set_menu_language`: command set_menu_language "
         "missing required key lang"},
        {"set_menu_language", R"({"lang":null})",
         "invalid args `lang` for command `set_menu_language`: invalid type: null, expected a "
         "string"},
        {"set_menu_language", R"({"lang":5})",
         "invalid args `lang` for command `set_menu_language`: invalid type: integer `5`, "
         "expected a string"},
        {"sync_menu_check", R"({"id":"toggle_grid","checked":"true"})",
         "invalid args `checked` for command `sync_menu_check`: invalid type: string \"true\", "
         "expected a boolean"},
        {"sync_menu_check", R"({"checked":1})",
         "invalid args `id` for command `sync_menu_check`: command sync_menu_check missing "
         "required key id"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(call(ctx, c.name, c.args), c.expected) << c.name << " " << c.args;
    }
    // Refused arguments reached neither the menu nor the language.
    EXPECT_TRUE(ctx.menus.empty());
    EXPECT_TRUE(ctx.checks.empty());
    // The refused calls above must leave the language the fake context started with.
    EXPECT_EQ(ctx.app_lang().lang, "de");
}

// Arguments as every command reads them: in table order, the first failure reported, an
// optional one that is null behaving exactly like one left out.
TEST(CommandArgumentsTest, AreReadInOrderAndOptionalNullIsAbsent) {
    // The table is allocated once and never deleted, so no destructor runs for it at exit. The
    // lambda is called on the spot to build its single entry.
    static const auto* table = new std::vector<CommandSpec>{[] {
        CommandSpec spec;
        spec.name = "probe";
        spec.handler = [](AppContext&, const CommandArgs& args) -> CommandAnswer {
            auto path = required_arg<std::string>(args, "probe", "imagePath");
            if (!path) return path.failure();
            // Two layers come back: the outer one says whether reading succeeded, the inner one
            // whether a value was given. Hence the `!feather` test here and the double dereference
            // of the number below.
            auto feather = optional_arg<std::uint32_t>(args, "probe", "feather");
            if (!feather) return feather.failure();
            auto width = required_arg<std::uint32_t>(args, "probe", "imageWidth");
            if (!width) return width.failure();
            return JsonText(*path + "/" + (*feather ? std::to_string(**feather) : "none") + "/" +
                            std::to_string(*width));
        };
        return spec;
    }()};
    struct Case {
        const char* args;
        const char* expected;
    };
    // A repeated key takes its last value, so `imagePath` a then b gives b. The row with `feather`
    // 7.0 also lacks `imageWidth`, but the reader stops at `feather`; the row with `feather` -1
    // never gets that far, since `imagePath` is missing. 4294967296 is one more than 32 unsigned
    // bits hold and is refused instead of wrapping to 0.
    const Case cases[] = {
        {R"({"imagePath":"a","imageWidth":3})", "a/none/3"},
        {R"({"imagePath":"a","feather":null,"imageWidth":3})", "a/none/3"},
        {R"({"imagePath":"a","feather":7,"imageWidth":3,"unused":{}})", "a/7/3"},
        {R"({"imagePath":"a","imagePath":"b","imageWidth":3})", "b/none/3"},
        {R"({"imagePath":"a","feather":7.0})",
         "invalid args `feather` for command `probe`: invalid type: floating point `7.0`, "
         "expected u32"},
        {R"({"feather":-1})",
         "invalid args `imagePath` for command `probe`: command probe missing required key "
         "imagePath"},
        {R"({"imagePath":"a","imageWidth":4294967296})",
         "invalid args `imageWidth` for command `probe`: invalid value: integer `4294967296`, "
         "expected u32"},
        {"[\"a\", 3]",
         "invalid args `imagePath` for command `probe`: command probe missing required key "
         "imagePath"},
    };
    testing::FakeContext ctx;
    for (const Case& c : cases) {
        testing::Answers answers;
        ASSERT_TRUE(dispatch_in(*table, ctx, "probe", CommandArgs::parse(c.args), answers.sink(0)));
        std::string got = answers.await(0);
        EXPECT_EQ(got.substr(got.find(':') + 1), c.expected) << c.args;
    }
}

TEST(AppCommandsTest, MenuCommandsReachTheHostAndKeepTheLanguageAsGiven) {
    MenuContext ctx;
    // An empty string and an upper-case code pass through untouched: nothing is trimmed, folded or
    // checked against a list of languages.
    for (const char* lang : {"en", "fr", "", "EN"}) {
        EXPECT_EQ(call(ctx, "set_menu_language", std::string(R"({"lang":")") + lang + "\"}"),
                  "null");
        EXPECT_EQ(ctx.app_lang().lang, lang);
    }
    EXPECT_EQ(ctx.menus, (std::vector<std::string>{"en", "fr", "", "EN"}));
    EXPECT_EQ(call(ctx, "sync_menu_check", R"({"id":"grid_in_13","checked":true,"x":0})"), "null");
    EXPECT_EQ(call(ctx, "sync_menu_check", R"({"id":"","checked":false})"), "null");
    EXPECT_EQ(ctx.checks, (std::vector<std::string>{"grid_in_13=true", "=false"}));
}

TEST(AppCommandsTest, PendingPathsAreTakenOnceThenSentAsEvents) {
    testing::FakeContext ctx;
    // Nothing has been taken yet, so these calls only queue. The empty one adds nothing, and
    // `/a/one.jpg` is kept twice because repeats are not merged.
    hand_over_open_files(ctx, {"/a/one.jpg", "/a/two.png"});
    hand_over_open_files(ctx, {});
    hand_over_open_files(ctx, {"/b/one.jpg", "/a/one.jpg"});
    EXPECT_TRUE(ctx.events().empty());
    EXPECT_EQ(call(ctx, "take_pending_open_files", "{}"),
              R"(["/a/one.jpg","/a/two.png","/b/one.jpg","/a/one.jpg"])");
    EXPECT_EQ(call(ctx, "take_pending_open_files", "{}"), "[]");
    // After the first take, paths are sent at once, but an empty list still produces no event.
    hand_over_open_files(ctx, {});
    EXPECT_TRUE(ctx.events().empty());
    hand_over_open_files(ctx, {"/c/\"quoted\".tif"});
    using Event = std::pair<std::string, std::string>;
    EXPECT_EQ(ctx.events(), (std::vector<Event>{{"open-files", R"(["/c/\"quoted\".tif"])"}}));
    // A path sent as an event is not queued as well; otherwise the page would open it twice.
    EXPECT_EQ(call(ctx, "take_pending_open_files", "{}"), "[]");
}

TEST(AppCommandsTest, EveryPathGoesExactlyOneWayWhileThePageTakesThem) {
    testing::FakeContext ctx;
    constexpr int kSenders = 4;
    constexpr int kEach = 200;
    std::vector<std::thread> senders;
    for (int s = 0; s < kSenders; ++s) {
        senders.emplace_back([&, s] {
            for (int i = 0; i < kEach; ++i) {
                hand_over_open_files(ctx, {"/p/" + std::to_string(s) + "-" + std::to_string(i)});
            }
        });
    }
    // Gives the senders a head start so that the take is likely to land among their calls. The
    // checks below hold wherever it lands, even before the first path or after the last.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::vector<std::string> taken = take_pending_open_files(ctx.open_files());
    // The events may be read only after the join, when no sender can still add one.
    for (auto& t : senders) t.join();

    // A multiset keeps repeats, so a path that was both taken and sent shows up with a count of 2;
    // a plain set would hide it.
    std::multiset<std::string> arrived(taken.begin(), taken.end());
    for (const auto& [event, payload] : ctx.events()) {
        ASSERT_EQ(event, "open-files");
        auto paths = CommandArgs::parse(payload);
        // Each call handed over one path, so each event carries one: calls are not merged into a
        // shared event.
        ASSERT_EQ(paths.size(), 1u);
        arrived.insert(paths[0].get<std::string>());
    }
    // 4 senders with 200 paths each make 800. The total catches lost or extra paths, and the loop
    // below then names the one concerned.
    ASSERT_EQ(arrived.size(), static_cast<std::size_t>(kSenders * kEach));
    for (int s = 0; s < kSenders; ++s) {
        for (int i = 0; i < kEach; ++i) {
            EXPECT_EQ(arrived.count("/p/" + std::to_string(s) + "-" + std::to_string(i)), 1u);
        }
    }
    EXPECT_TRUE(take_pending_open_files(ctx.open_files()).empty());
}

}  // namespace
}  // namespace tvq

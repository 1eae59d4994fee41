/*
 * Checks the real command table against a separately kept list, then calls the registered commands
 * through dispatch. The first test compares how each entry is served, its lost-worker text and
 * which function it carries, and confirms that lookup by name leads back to that entry. The second
 * sends payloads without readable keys and counts the answers per call. A command added to the
 * table needs an entry in the list here, and the expected total must change with it.
 */
#include "commands/command_table.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "commands/dispatcher.h"
#include "support/answers.h"
#include "support/fake_context.h"

namespace tvq {
namespace {

// Kept apart from CommandKind, so the expectations below are stated independently and served_as is
// the one place that links the two.
enum class Served { Sync, Task, Worker };

struct Expected {
    Served served;
    // Set only for commands served by a worker. For the others the table's text must equal this
    // default.
    const char* lost_worker_text = "";
};

// The forty commands the page may call, how each is served and what a lost worker answers.
const std::map<std::string, Expected>& served_commands() {
    // std::map silently drops a repeated key, so a name listed twice here would shrink the map and
    // trip the size check in the first test.
    static const std::map<std::string, Expected> all = {
        {"ping", {Served::Sync}},
        {"get_app_info", {Served::Sync}},
        {"set_menu_language", {Served::Sync}},
        {"sync_menu_check", {Served::Sync}},
        {"take_pending_open_files", {Served::Sync}},
        {"check_for_updates", {Served::Task}},
        {"load_settings", {Served::Sync}},
        {"save_settings", {Served::Sync}},
        {"add_recent_file", {Served::Sync}},
        {"get_recent_files", {Served::Sync}},
        {"list_presets", {Served::Sync}},
        {"save_preset", {Served::Sync}},
        {"delete_preset", {Served::Sync}},
        {"list_logos", {Served::Sync}},
        {"upload_logo", {Served::Worker, "Upload thread panicked"}},
        {"update_logo", {Served::Sync}},
        {"delete_logo", {Served::Sync}},
        {"load_image", {Served::Task}},
        {"generate_thumbnail", {Served::Worker, "Thumbnail thread panicked"}},
        {"generate_source_preview", {Served::Worker, "Source preview thread panicked"}},
        {"generate_filmstrip_thumbnail", {Served::Worker, "Thumbnail thread panicked"}},
        {"check_quality", {Served::Sync}},
        {"prepare_canvas", {Served::Worker, "Prepare thread panicked"}},
        {"export_canvas", {Served::Worker, "Export thread panicked"}},
        {"cancel_export", {Served::Sync}},
        {"export_triptych", {Served::Worker, "Triptych export thread panicked"}},
        {"batch_process", {Served::Worker, "Batch thread panicked"}},
        {"calculate_panel_arrangement", {Served::Task}},
        {"prepare_assembly_view", {Served::Worker, "Assembly view task cancelled"}},
        {"export_multi_panel", {Served::Worker, "Multi-panel export thread panicked"}},
        {"list_collage_templates", {Served::Task}},
        {"save_collage_template", {Served::Task}},
        {"delete_collage_template", {Served::Task}},
        {"prepare_collage_preview", {Served::Worker, "Collage preview cancelled"}},
        {"export_collage", {Served::Worker, "Collage export thread panicked"}},
        {"list_calibration_profiles", {Served::Sync}},
        {"save_calibration_profile", {Served::Sync}},
        {"delete_calibration_profile", {Served::Sync}},
        {"set_calibration_profile_orientation", {Served::Sync}},
        {"export_calibration_pattern", {Served::Worker, "Pattern export thread panicked"}},
    };
    return all;
}

// Handles the three kinds without a default label, which lets a compiler warn when a kind is added
// and not mapped here.
Served served_as(CommandKind kind) {
    switch (kind) {
        case CommandKind::Immediate:
            return Served::Sync;
        case CommandKind::Task:
            return Served::Task;
        case CommandKind::Heavy:
            return Served::Worker;
    }
    // Reached only by a value outside the three enumerators; it gives the function a result on
    // that path.
    return Served::Sync;
}

TEST(CommandTableTest, EveryRegisteredCommandIsServedAsItsPartSays) {
    // Guards the expected list itself, not the table: an entry lost or added here by accident
    // fails before anything is compared.
    ASSERT_EQ(served_commands().size(), 40u);
    std::set<std::string> seen;
    for (const CommandSpec& spec : command_table()) {
        // Adds the command name to each failure inside this loop turn, including the checks that
        // print no name themselves.
        SCOPED_TRACE(spec.name);
        // insert reports false in second when the name is already in the set, which is how a
        // duplicate registration is caught.
        EXPECT_TRUE(seen.insert(spec.name).second) << "registered twice";
        auto it = served_commands().find(spec.name);
        // Must end the test on failure, because it is dereferenced right below.
        ASSERT_NE(it, served_commands().end()) << "not a command the page calls";
        EXPECT_EQ(served_as(spec.kind), it->second.served);
        EXPECT_EQ(spec.lost_worker_text, it->second.lost_worker_text);
        // A heavy command carries prepare, which hands back the work to run, while the other kinds
        // carry handler, which answers directly. An empty std::function converts to false, so an
        // entry that fills the wrong member fails here.
        if (spec.kind == CommandKind::Heavy) {
            EXPECT_TRUE(spec.prepare);
        } else {
            EXPECT_TRUE(spec.handler);
        }
        // Compares addresses, so lookup must return this very entry and not a copy or another one
        // with the same name. That is why the loop takes spec by reference.
        EXPECT_EQ(find_command(spec.name), &spec);
    }
}

// Every registered command is reachable by name and answers exactly once, whatever the
// payload. Arguments that cannot be read fail before any work, so no file is touched.
TEST(CommandTableTest, EveryRegisteredNameIsReachableAndAnswersOnce) {
    testing::FakeContext ctx;
    testing::Answers answers;
    int call = 0;
    // Maps each call number back to its command, since the answers are stored by number only.
    std::map<int, std::string> names;
    for (const CommandSpec& spec : command_table()) {
        if (spec.name == "check_for_updates") continue;  // would go to the network
        // All three are valid JSON but not objects, so no argument can be found by key in them.
        for (const char* payload : {"[]", "null", "7"}) {
            names[call] = spec.name;
            // The return value says only that the name was found; the answer itself arrives
            // through the sink under this call's number.
            EXPECT_TRUE(dispatch(ctx, spec.name, CommandArgs::parse(payload), answers.sink(call)))
                << spec.name;
            // Gives each pair of command and payload its own number, so two commands use 0 to 5.
            // After the loops, call is also the number of answers to expect.
            ++call;
        }
    }
    // Tasks and workers may answer after dispatch has returned, so the count is checked only once
    // enough answers are in.
    ASSERT_TRUE(answers.wait_for(static_cast<std::size_t>(call)));
    for (const auto& [id, got] : answers.all()) EXPECT_EQ(got.size(), 1u) << names[id];
}

}  // namespace
}  // namespace tvq

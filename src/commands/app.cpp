/*
 * Registers the commands the page can call for a ping, the program's version, the menu and the
 * list of files to open, and passes paths from outside to the page. Each command is a lambda in
 * the shared table that answers with JSON text or a failure. Paths have two routes, chosen by the
 * optional list in OpenFilesState: while it holds a value they are queued there, and once
 * take_pending_open_files has emptied it they are sent as events.
 */
#include "commands/app.h"

#include <mutex>
#include <optional>

#include "commands/command_args.h"
#include "commands/command_families.h"
#include "records/json_engine.h"

namespace tvq {
namespace {

struct MenuCheck {
    std::string id;
    bool checked = false;
};

struct AppInfo {
    std::string version;
    std::uint32_t build_number = 0;
    std::string build_date;
};

// The unnamed parameter is only a tag that selects the overload for AppInfo. The definition is
// built once, on the first call.
const json::RecordDef<AppInfo>& record_def(json::Type<AppInfo>) {
    static const json::RecordDef<AppInfo> def{
        "AppInfo",
        {
            json::field("version", &AppInfo::version),
            json::field("buildNumber", &AppInfo::build_number),
            json::field("buildDate", &AppInfo::build_date),
        }};
    return def;
}

// The answer of commands that succeed with nothing to return.
const JsonText kNull = "null";

}  // namespace

void hand_over_open_files(AppContext& ctx, std::vector<std::string> paths) {
    if (paths.empty()) return;
    {
        std::lock_guard lock(ctx.open_files().mutex);
        // Holding a value, even an empty list, means the page has not taken the paths yet. The
        // enclosing block ends before the emit below, which releases the lock first.
        auto& pending = ctx.open_files().pending;
        if (pending) {
            pending->insert(pending->end(), std::make_move_iterator(paths.begin()),
                            std::make_move_iterator(paths.end()));
            return;
        }
    }
    (void)ctx.emit("open-files", json::to_compact(paths));  // a failure to send is ignored
}

// Reading and resetting happen under one lock, so a concurrent hand-over either lands in the list
// returned here or finds no list and sends an event. No path falls between the two. A second call
// finds no value and returns an empty list.
std::vector<std::string> take_pending_open_files(OpenFilesState& state) {
    std::lock_guard lock(state.mutex);
    std::vector<std::string> taken = state.pending.value_or(std::vector<std::string>{});
    state.pending.reset();
    return taken;
}

void register_app_commands(std::vector<CommandSpec>& table) {
    // Ignores whatever payload the call carries.
    table.push_back(sync_command("ping", [](AppContext&, const CommandArgs&) -> CommandAnswer {
        return json::to_compact(std::string("pong"));
    }));

    table.push_back(
        sync_command("get_app_info", [](AppContext&, const CommandArgs&) -> CommandAnswer {
            return json::to_compact(
                AppInfo{std::string(kAppVersion), kAppBuildNumber, std::string(kAppBuildDate)});
        }));

    table.push_back(sync_command(
        "set_menu_language", [](AppContext& ctx, const CommandArgs& args) -> CommandAnswer {
            auto lang = required_arg<std::string>(args, "set_menu_language", "lang");
            if (!lang) return lang.failure();
            ctx.install_menu(*lang);  // a menu that cannot be rebuilt keeps the old one
            // Locked only after install_menu has returned, so the menu is not rebuilt with the
            // mutex held.
            std::lock_guard lock(ctx.app_lang().mutex);
            ctx.app_lang().lang = *lang;
            return kNull;
        }));

    table.push_back(sync_command(
        "sync_menu_check", [](AppContext& ctx, const CommandArgs& args) -> CommandAnswer {
            // Local to this command because the record is used only to read its arguments; it is
            // built on the first call and then reused.
            static const json::RecordDef<MenuCheck> def{
                "MenuCheck",
                {json::field("id", &MenuCheck::id), json::field("checked", &MenuCheck::checked)}};
            auto read = read_args(args, "sync_menu_check", def);
            if (!read) return read.failure();
            ctx.set_menu_check(read->id, read->checked);
            return kNull;
        }));

    table.push_back(sync_command(
        "take_pending_open_files", [](AppContext& ctx, const CommandArgs&) -> CommandAnswer {
            return json::to_compact(take_pending_open_files(ctx.open_files()));
        }));
}

}  // namespace tvq

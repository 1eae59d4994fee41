/*
 * Exposes the application settings and the list of recent files as four commands. Each handler
 * reads its argument if it has one, calls the matching store function with the application
 * context, and passes a failure on unchanged. The handlers hold no state of their own.
 */
#include "records/settings.h"
#include "commands/command_args.h"
#include "commands/command_families.h"

namespace tvq {
namespace {

CommandAnswer load_settings_command(AppContext& ctx, const CommandArgs&) {
    auto settings = load_settings_or_default(ctx);
    if (!settings) return settings.failure();
    return json::to_compact(*settings);
}

CommandAnswer save_settings_command(AppContext& ctx, const CommandArgs& args) {
    auto settings = required_arg<AppSettings>(args, "save_settings", "settings");
    if (!settings) return settings.failure();
    // Saving happens only after the whole settings record was read from the arguments, so a
    // malformed record leaves the stored settings alone.
    if (auto saved = save_settings(ctx, *settings); !saved) return saved.failure();
    return JsonText("null");
}

CommandAnswer add_recent_file_command(AppContext& ctx, const CommandArgs& args) {
    auto path = required_arg<std::string>(args, "add_recent_file", "filePath");
    if (!path) return path.failure();
    // Answers with the value this call returned rather than null, so the caller has the result
    // without a second command.
    auto recent = add_recent_file(ctx, *path);
    if (!recent) return recent.failure();
    return json::to_compact(*recent);
}

CommandAnswer get_recent_files_command(AppContext& ctx, const CommandArgs&) {
    auto recent = get_recent_files(ctx);
    if (!recent) return recent.failure();
    return json::to_compact(*recent);
}

}  // namespace

void register_settings_commands(std::vector<CommandSpec>& table) {
    table.push_back(sync_command("load_settings", load_settings_command));
    table.push_back(sync_command("save_settings", save_settings_command));
    table.push_back(sync_command("add_recent_file", add_recent_file_command));
    table.push_back(sync_command("get_recent_files", get_recent_files_command));
}

}  // namespace tvq

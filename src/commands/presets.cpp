/*
 * Lets the caller list, store and delete presets through three commands that turn call arguments
 * into store operations and results into JSON answers. Each handler stops at the first failure, so
 * a missing or malformed argument never reaches the store. The registration at the end ties the
 * handlers to their command names.
 */
#include "commands/command_args.h"
#include "commands/command_families.h"
#include "records/preset.h"

namespace tvq {
namespace {

CommandAnswer list_presets_command(AppContext& ctx, const CommandArgs&) {
    auto presets = read_presets(ctx);
    if (!presets) return presets.failure();
    return json::to_compact(*presets);
}

CommandAnswer save_preset_command(AppContext& ctx, const CommandArgs& args) {
    auto preset = required_arg<Preset>(args, "save_preset", "preset");
    if (!preset) return preset.failure();
    if (auto saved = save_preset(ctx, *preset); !saved) return saved.failure();
    // Success carries no data, so the answer is the JSON literal null, which is still parseable
    // text.
    return JsonText("null");
}

CommandAnswer delete_preset_command(AppContext& ctx, const CommandArgs& args) {
    auto id = required_arg<std::string>(args, "delete_preset", "presetId");
    if (!id) return id.failure();
    if (auto deleted = delete_preset(ctx, *id); !deleted) return deleted.failure();
    return JsonText("null");
}

}  // namespace

void register_preset_commands(std::vector<CommandSpec>& table) {
    table.push_back(sync_command("list_presets", list_presets_command));
    table.push_back(sync_command("save_preset", save_preset_command));
    table.push_back(sync_command("delete_preset", delete_preset_command));
}

}  // namespace tvq

/*
 * Connects the logo commands to the logo store. Listing, updating and deleting run as sync
 * commands, while upload_logo checks its arguments first and leaves the import to a HeavyWork
 * closure. Store failures are passed on unchanged.
 */
#include "commands/command_args.h"
#include "commands/command_families.h"
#include "commands/logo/logo_store.h"

namespace tvq {
namespace {

CommandAnswer list_command(AppContext& ctx, const CommandArgs&) {
    auto profiles = load_logo_profiles(ctx);
    if (!profiles) return profiles.failure();
    return json::to_compact(*profiles);
}

struct UploadArgs {
    std::string source;
    std::string name;
};

Result<HeavyWork> upload_command(AppContext& ctx, const CommandArgs& args) {
    // Built on the first call and reused. The JSON key sourcePath fills the member source.
    static const json::RecordDef<UploadArgs> def{
        "UploadArgs",
        {json::field("sourcePath", &UploadArgs::source), json::field("name", &UploadArgs::name)}};
    auto read = read_args(args, "upload_logo", def);
    if (!read) return read.failure();
    // The arguments are moved into the work, but ctx is held by reference, so the context must
    // outlive it.
    return HeavyWork([&ctx, a = std::move(read).value()]() -> CommandAnswer {
        auto profile = import_logo(ctx, a.source, a.name);
        if (!profile) return profile.failure();
        return serialize_logo_profile(*profile);
    });
}

CommandAnswer update_command(AppContext& ctx, const CommandArgs& args) {
    // The profile must be complete: update_logo finds the stored one by id and replaces it whole.
    auto profile = required_arg<LogoProfile>(args, "update_logo", "profile");
    if (!profile) return profile.failure();
    if (auto updated = update_logo(ctx, *profile); !updated) return updated.failure();
    return JsonText("null");
}

CommandAnswer delete_command(AppContext& ctx, const CommandArgs& args) {
    auto id = required_arg<std::string>(args, "delete_logo", "logoId");
    if (!id) return id.failure();
    // An unknown id is no failure: delete_logo then reports success and the answer is null as
    // well.
    if (auto deleted = delete_logo(ctx, *id); !deleted) return deleted.failure();
    return JsonText("null");
}

}  // namespace

void register_logo_commands(std::vector<CommandSpec>& table) {
    table.push_back(sync_command("list_logos", list_command));
    table.push_back(heavy_command("upload_logo", "Upload thread panicked", upload_command));
    table.push_back(sync_command("update_logo", update_command));
    table.push_back(sync_command("delete_logo", delete_command));
}

}  // namespace tvq

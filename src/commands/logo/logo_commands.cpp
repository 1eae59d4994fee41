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

Result<HeavyWork> upload_command(AppContext& ctx, const CommandArgs& args) {
    std::string source, name;
    Failure f;
    if (!(read_into(required_arg<std::string>(args, "upload_logo", "sourcePath"), source, f) &&
          read_into(required_arg<std::string>(args, "upload_logo", "name"), name, f))) {
        return f;
    }
    return HeavyWork([&ctx, source = std::move(source), name = std::move(name)]() -> CommandAnswer {
        auto profile = import_logo(ctx, source, name);
        if (!profile) return profile.failure();
        return serialize_logo_profile(*profile);
    });
}

CommandAnswer update_command(AppContext& ctx, const CommandArgs& args) {
    auto profile = required_arg<LogoProfile>(args, "update_logo", "profile");
    if (!profile) return profile.failure();
    if (auto updated = update_logo(ctx, *profile); !updated) return updated.failure();
    return JsonText("null");
}

CommandAnswer delete_command(AppContext& ctx, const CommandArgs& args) {
    auto id = required_arg<std::string>(args, "delete_logo", "logoId");
    if (!id) return id.failure();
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

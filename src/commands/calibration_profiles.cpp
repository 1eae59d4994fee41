/*
 * Turns the calibration profile commands into calls on the profile store and answers with JSON
 * text. A handler reads its arguments first, so a bad argument is answered before the store is
 * touched, and a failure from either step goes back unchanged. The handlers keep no state of their
 * own; what they need comes through the context and the arguments.
 */
#include "commands/command_args.h"
#include "commands/command_families.h"
#include "records/calibration_profile.h"

namespace tvq {
namespace {

CommandAnswer list_command(AppContext& ctx, const CommandArgs&) {
    auto profiles = load_calibration_profiles(ctx);
    if (!profiles) return profiles.failure();
    return json::to_compact(*profiles);
}

CommandAnswer save_command(AppContext& ctx, const CommandArgs& args) {
    auto profile = required_arg<CalibrationProfile>(args, "save_calibration_profile", "profile");
    if (!profile) return profile.failure();
    auto stored = save_calibration_profile(ctx, std::move(profile).value());
    if (!stored) return stored.failure();
    return serialize_calibration_profile(*stored);
}

CommandAnswer delete_command(AppContext& ctx, const CommandArgs& args) {
    auto id = required_arg<std::string>(args, "delete_calibration_profile", "id");
    if (!id) return id.failure();
    // A deletion has no record to give back, so success is answered with a JSON null.
    if (auto deleted = delete_calibration_profile(ctx, *id); !deleted) return deleted.failure();
    return JsonText("null");
}

CommandAnswer set_orientation_command(AppContext& ctx, const CommandArgs& args) {
    constexpr std::string_view kName = "set_calibration_profile_orientation";
    struct Change {
        std::string id;
        // Passed on as an optional, so a call that names no orientation reaches the store as an
        // empty value; this handler puts no default in its place.
        std::optional<PrintOrientation> orientation;
    };
    static const json::RecordDef<Change> def{
        "Change",
        {json::field("id", &Change::id), json::field("orientation", &Change::orientation)}};
    auto read = read_args(args, kName, def);
    if (!read) return read.failure();
    auto changed = set_calibration_profile_orientation(ctx, read->id, read->orientation);
    if (!changed) return changed.failure();
    return serialize_calibration_profile(*changed);
}

}  // namespace

void register_calibration_profile_commands(std::vector<CommandSpec>& table) {
    table.push_back(sync_command("list_calibration_profiles", list_command));
    table.push_back(sync_command("save_calibration_profile", save_command));
    table.push_back(sync_command("delete_calibration_profile", delete_command));
    table.push_back(sync_command("set_calibration_profile_orientation", set_orientation_command));
}

}  // namespace tvq

/*
 * Serves the listing, saving and deleting of collage templates as tasks. Each handler reads its
 * argument, if it has one, before it touches the stored templates, and answers with the first
 * failure it meets.
 */
#include "commands/command_args.h"
#include "commands/command_families.h"
#include "records/collage_template.h"

namespace tvq {
namespace {

CommandAnswer list_collage_templates_command(AppContext& ctx, const CommandArgs&) {
    auto list = load_collage_templates(ctx);
    if (!list) return list.failure();
    return serialize_collage_templates(*list);
}

CommandAnswer save_collage_template_command(AppContext& ctx, const CommandArgs& args) {
    // The command name passed here only words the error text; it has to be kept equal to the
    // registered name by hand.
    auto entry = required_arg<CollageTemplate>(args, "save_collage_template", "template");
    if (!entry) return entry.failure();
    if (auto saved = save_collage_template(ctx, *entry); !saved) return saved.failure();
    // An answer is JSON text, so success without data is the literal null, not an empty string.
    return JsonText("null");
}

CommandAnswer delete_collage_template_command(AppContext& ctx, const CommandArgs& args) {
    auto id = required_arg<std::string>(args, "delete_collage_template", "templateId");
    if (!id) return id.failure();
    if (auto deleted = delete_collage_template(ctx, *id); !deleted) return deleted.failure();
    return JsonText("null");
}

}  // namespace

void register_collage_template_commands(std::vector<CommandSpec>& table) {
    table.push_back(task_command("list_collage_templates", list_collage_templates_command));
    table.push_back(task_command("save_collage_template", save_collage_template_command));
    table.push_back(task_command("delete_collage_template", delete_collage_template_command));
}

}  // namespace tvq

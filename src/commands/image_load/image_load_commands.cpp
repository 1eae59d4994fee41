#include "commands/command_args.h"
#include "commands/command_families.h"
#include "commands/image_load/image_info.h"

namespace tvq {

void register_image_load_commands(std::vector<CommandSpec>& table) {
    table.push_back(
        task_command("load_image", [](AppContext&, const CommandArgs& args) -> CommandAnswer {
            auto path = required_arg<std::string>(args, "load_image", "path");
            if (!path) return path.failure();
            auto info = read_image_info(*path);
            if (!info) return info.failure();
            return json::to_compact(*info);
        }));
}

}  // namespace tvq

#include "commands/command_table.h"

#include "commands/command_families.h"

namespace tvq {

const std::vector<CommandSpec>& command_table() {
    // Never destroyed: tasks and workers still running while the process ends refer to it.
    static const std::vector<CommandSpec>* table = [] {
        auto* all = new std::vector<CommandSpec>;
        // One line per command family.
        register_app_commands(*all);
        register_update_check_commands(*all);
        return all;
    }();
    return *table;
}

const CommandSpec* find_command(std::string_view name) {
    for (const auto& spec : command_table()) {
        if (spec.name == name) return &spec;
    }
    return nullptr;
}

}  // namespace tvq

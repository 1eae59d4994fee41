/*
 * Builds the process-wide list of commands and finds entries in it by name. The kind set by each
 * builder decides which of an entry's functions is filled in, and the dispatcher relies on that
 * pairing.
 */
#include "commands/command_table.h"

#include "commands/command_families.h"

namespace tvq {
namespace {

CommandSpec answered_by(std::string name, CommandKind kind, CommandHandler handler) {
    CommandSpec spec;
    spec.name = std::move(name);
    spec.kind = kind;
    spec.handler = std::move(handler);
    return spec;
}

}  // namespace

CommandSpec sync_command(std::string name, CommandHandler handler) {
    return answered_by(std::move(name), CommandKind::Immediate, std::move(handler));
}

CommandSpec task_command(std::string name, CommandHandler handler) {
    return answered_by(std::move(name), CommandKind::Task, std::move(handler));
}

// Leaves `handler` empty: a heavy command is entered through `prepare`, and calling the empty
// function would throw.
CommandSpec heavy_command(
    std::string name, std::string lost_worker_text,
    std::function<Result<HeavyWork>(AppContext&, const CommandArgs&)> prepare) {
    CommandSpec spec;
    spec.name = std::move(name);
    spec.kind = CommandKind::Heavy;
    spec.prepare = std::move(prepare);
    spec.lost_worker_text = std::move(lost_worker_text);
    return spec;
}

// The first call builds the table, and concurrent first callers wait for it. A registration
// function must not call back into here, as that would re-enter the initialisation. The vector
// does not change afterwards, so references to its entries stay valid.
const std::vector<CommandSpec>& command_table() {
    // Never destroyed: tasks and workers still running while the process ends refer to it.
    static const std::vector<CommandSpec>* table = [] {
        auto* all = new std::vector<CommandSpec>;
        // One line per command family.
        register_app_commands(*all);
        register_quality_commands(*all);
        register_canvas_prepare_commands(*all);
        register_triptych_commands(*all);
        register_update_check_commands(*all);
        register_settings_commands(*all);
        register_preset_commands(*all);
        register_calibration_profile_commands(*all);
        register_calibration_commands(*all);
        register_image_load_commands(*all);
        register_logo_commands(*all);
        register_export_commands(*all);
        register_batch_commands(*all);
        register_multi_panel_commands(*all);
        register_collage_template_commands(*all);
        register_collage_commands(*all);
        return all;
    }();
    return *table;
}

// The first match wins, so of two commands with one name the family registered earlier would
// answer. An unknown name gives nullptr.
const CommandSpec* find_command(std::string_view name) {
    for (const auto& spec : command_table()) {
        if (spec.name == name) return &spec;
    }
    return nullptr;
}

}  // namespace tvq

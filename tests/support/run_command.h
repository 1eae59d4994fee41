#pragma once

#include <string>
#include <string_view>

#include "commands/command_table.h"

namespace tvq::testing {

// Runs a command that answers at once through its handler, as the dispatcher would:
// "ok:<json>" or "error:<text>".
inline std::string run_command(AppContext& ctx, std::string_view name,
                               std::string_view args_json = "{}") {
    const CommandSpec* spec = find_command(name);
    if (spec == nullptr || !spec->handler) return "no such command";
    CommandAnswer answer = spec->handler(ctx, CommandArgs::parse(args_json));
    return answer.ok() ? "ok:" + answer.value() : "error:" + answer.error();
}

}  // namespace tvq::testing

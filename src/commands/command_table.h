#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/app_context.h"
#include "base/result.h"

namespace tvq {

// A command's answer: compact JSON text written by the record engine, or the error text.
using JsonText = std::string;
using CommandAnswer = Result<JsonText>;

// The call's argument object as parsed from the page's message.
using CommandArgs = nlohmann::json;

// How a command is served.
enum class CommandKind {
    Immediate,  // answered at once on the delivering thread
    Task,       // a task on the asynchronous runtime
    Heavy,      // prepared on a task, then run on one detached worker thread
};

using CommandHandler = std::function<CommandAnswer(AppContext&, const CommandArgs&)>;

// The work of a heavy command after its arguments were read; runs on its own thread and must
// own everything it uses (decoded arguments by value, the context by reference).
using HeavyWork = std::function<CommandAnswer()>;

struct CommandSpec {
    std::string name;
    CommandKind kind = CommandKind::Immediate;
    // Immediate and Task commands.
    CommandHandler handler;
    // Heavy commands: runs on a task, reads the arguments (failing before any work), makes the
    // command's own preparations (clearing the cancel flag) and returns the work.
    std::function<Result<HeavyWork>(AppContext&, const CommandArgs&)> prepare;
    // The answer when a heavy worker ends without one, e.g. "Export thread panicked". Any
    // command whose handler throws answers it too (or a generic text when empty).
    std::string lost_worker_text;
};

// Builders for the table's rows.
CommandSpec sync_command(std::string name, CommandHandler handler);
CommandSpec task_command(std::string name, CommandHandler handler);
CommandSpec heavy_command(
    std::string name, std::string lost_worker_text,
    std::function<Result<HeavyWork>(AppContext&, const CommandArgs&)> prepare);

// Every command the core serves; each command family adds its own.
const std::vector<CommandSpec>& command_table();
const CommandSpec* find_command(std::string_view name);

}  // namespace tvq

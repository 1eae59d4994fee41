#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "commands/command_table.h"

namespace tvq {

// Receives the one answer of a call; may run on any thread.
using ReplySink = std::function<void(CommandAnswer)>;

// The reply of one call, answered at most once by whichever copy answers first. When the last
// copy is destroyed unanswered (a task dropped, a worker that threw or ran out of memory), it
// answers its fallback text, so every call gets exactly one answer and a lost one is a failure.
class CommandReply {
  public:
    CommandReply(ReplySink sink, std::string fallback_text);

    // Later answers are ignored; false when the reply had already been answered.
    bool answer(CommandAnswer answer) const;

  private:
    struct State;
    std::shared_ptr<State> state_;
};

// Serves one call by the command's exact name. Answers through the sink exactly once, at once
// or later from a task or worker thread. False for a name no command has: then the sink is
// never called and the caller answers command_not_found_text(name).
bool dispatch(AppContext& ctx, std::string_view name, CommandArgs args, ReplySink sink);

// As dispatch, over another table (which must outlive every call it serves).
bool dispatch_in(std::span<const CommandSpec> table, AppContext& ctx, std::string_view name,
                 CommandArgs args, ReplySink sink);

// As dispatch, answering an unknown name itself.
void invoke_command(AppContext& ctx, std::string_view name, CommandArgs args, ReplySink sink);

std::string command_not_found_text(std::string_view name);

}  // namespace tvq

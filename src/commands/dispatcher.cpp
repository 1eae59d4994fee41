#include "commands/dispatcher.h"

#include <atomic>
#include <system_error>
#include <thread>
#include <utility>

#include "base/task_pool.h"
#include "utils/utf8.h"

namespace tvq {

struct CommandReply::State {
    ReplySink sink;
    std::string fallback;
    std::atomic<bool> answered{false};

    void deliver(CommandAnswer answer) {
        try {
            sink(std::move(answer));
        } catch (...) {
            // The sink is the caller's; its failure must not escape into a command's thread.
        }
    }

    ~State() {
        if (!answered.exchange(true)) deliver(Failure{std::move(fallback)});
    }
};

CommandReply::CommandReply(ReplySink sink, std::string fallback_text)
    : state_(std::make_shared<State>()) {
    state_->sink = std::move(sink);
    state_->fallback = std::move(fallback_text);
}

bool CommandReply::answer(CommandAnswer answer) const {
    if (state_->answered.exchange(true)) return false;
    state_->deliver(std::move(answer));
    return true;
}

namespace {

// The answer of a call whose command threw instead of answering: the lost-worker text of a
// heavy command, a plain failure naming the command otherwise.
std::string fallback_text(const CommandSpec& spec) {
    if (!spec.lost_worker_text.empty()) return spec.lost_worker_text;
    return "Command " + spec.name + " failed unexpectedly";
}

// Runs a step that answers the reply. An exception leaves the reply unanswered, and its last
// copy answers the fallback text; nothing is allocated on that path, so out-of-memory is
// reported as well as any other failure.
template <typename Step>
void guarded(Step&& step) noexcept {
    try {
        step();
    } catch (...) {
    }
}

void start_worker(HeavyWork work, const CommandReply& reply) {
    try {
        std::thread([work = std::move(work), reply]() mutable {
            guarded([&] { reply.answer(work()); });
        }).detach();
    } catch (const std::system_error& e) {
        reply.answer(Failure{std::string("Failed to start worker thread: ") + e.what()});
    }
}

void serve(const CommandSpec& spec, AppContext& ctx, CommandArgs args, CommandReply reply) {
    switch (spec.kind) {
        case CommandKind::Immediate:
            guarded([&] { reply.answer(spec.handler(ctx, args)); });
            return;
        case CommandKind::Task:
            TaskPool::shared().submit([&spec, &ctx, args = std::move(args), reply] {
                guarded([&] { reply.answer(spec.handler(ctx, args)); });
            });
            return;
        case CommandKind::Heavy:
            TaskPool::shared().submit([&spec, &ctx, args = std::move(args), reply] {
                guarded([&] {
                    Result<HeavyWork> work = spec.prepare(ctx, args);
                    if (!work) {
                        reply.answer(work.failure());
                        return;
                    }
                    start_worker(std::move(work).value(), reply);
                });
            });
            return;
    }
}

}  // namespace

bool dispatch_in(std::span<const CommandSpec> table, AppContext& ctx, std::string_view name,
                 CommandArgs args, ReplySink sink) {
    for (const CommandSpec& spec : table) {
        if (spec.name != name) continue;
        CommandReply reply(std::move(sink), fallback_text(spec));
        serve(spec, ctx, std::move(args), std::move(reply));
        return true;
    }
    return false;
}

bool dispatch(AppContext& ctx, std::string_view name, CommandArgs args, ReplySink sink) {
    return dispatch_in(command_table(), ctx, name, std::move(args), std::move(sink));
}

void invoke_command(AppContext& ctx, std::string_view name, CommandArgs args, ReplySink sink) {
    ReplySink unanswered = sink;
    if (!dispatch(ctx, name, std::move(args), std::move(sink))) {
        unanswered(Failure{command_not_found_text(name)});
    }
}

std::string command_not_found_text(std::string_view name) {
    return "Command " + echo_text(name) + " not found";
}

}  // namespace tvq

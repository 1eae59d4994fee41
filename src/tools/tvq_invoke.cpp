// tvq-invoke NAME [JSON-ARGS]: calls one command of the core through the same dispatcher the
// page uses, with the user's data folders. Prints the compact JSON answer (exit 0) or the
// error text (exit 1) on standard output; every event of the call goes to standard error as
// one line "EVENT-NAME COMPACT-PAYLOAD". A developer tool for tests and benchmarks.

#include <signal.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/env_context.h"
#include "commands/dispatcher.h"

namespace {

std::mutex g_stderr_mutex;

void write_line(std::FILE* out, std::string_view a, std::string_view b = {}) {
    std::fwrite(a.data(), 1, a.size(), out);
    if (!b.empty()) {
        std::fputc(' ', out);
        std::fwrite(b.data(), 1, b.size(), out);
    }
    std::fputc('\n', out);
    std::fflush(out);
}

tvq::Status print_event(std::string_view event, std::string_view payload) {
    std::lock_guard lock(g_stderr_mutex);
    write_line(stderr, event, payload);
    return tvq::ok_status();
}

}  // namespace

int main(int argc, char** argv) {
    signal(SIGPIPE, SIG_IGN);  // a closed socket must fail a write, not end the process
    if (argc < 2 || argc > 3) {
        write_line(stderr, "usage: tvq-invoke NAME [JSON-ARGS]");
        return 2;
    }
    tvq::CommandArgs args = tvq::CommandArgs::object();
    if (argc == 3) {
        try {
            args = tvq::CommandArgs::parse(argv[2]);
        } catch (const nlohmann::json::exception& e) {
            // Syntax errors and numbers beyond a double ('1e400') alike.
            write_line(stderr, "tvq-invoke: JSON-ARGS is not JSON:", e.what());
            return 2;
        }
    }

    tvq::EnvContext ctx(print_event);
    std::mutex mutex;
    std::condition_variable answered;
    std::optional<tvq::CommandAnswer> answer;
    tvq::invoke_command(ctx, argv[1], std::move(args), [&](tvq::CommandAnswer a) {
        std::lock_guard lock(mutex);
        answer = std::move(a);
        answered.notify_all();
    });
    std::unique_lock lock(mutex);
    answered.wait(lock, [&] { return answer.has_value(); });

    const bool ok = answer->ok();
    write_line(stdout, ok ? answer->value() : answer->error());
    {
        std::lock_guard events(g_stderr_mutex);
        std::fflush(stderr);
    }
    // Worker threads may still be unwinding after their answer; end without running static
    // destructors under them.
    std::_Exit(ok ? 0 : 1);
}

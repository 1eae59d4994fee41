#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "commands/dispatcher.h"

namespace tvq::testing {

// Collects the answers of calls by call number, counting how often each call was answered.
class Answers {
  public:
    ReplySink sink(int call) {
        return [this, call](CommandAnswer answer) {
            std::lock_guard lock(mutex_);
            auto& got = answers_[call];
            got.push_back(answer.ok() ? "ok:" + answer.value() : "error:" + answer.error());
            changed_.notify_all();
        };
    }

    // Waits (bounded) until `count` distinct calls were answered; false on timeout.
    bool wait_for(std::size_t count, std::chrono::seconds limit = std::chrono::seconds(20)) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return answers_.size() >= count; });
    }

    // The answers of one call, "ok:<json>" or "error:<text>", in the order they came.
    std::vector<std::string> of(int call) const {
        std::lock_guard lock(mutex_);
        auto it = answers_.find(call);
        return it == answers_.end() ? std::vector<std::string>{} : it->second;
    }

    std::map<int, std::vector<std::string>> all() const {
        std::lock_guard lock(mutex_);
        return answers_;
    }

    // Waits for one call's first answer and returns it ("" on timeout).
    std::string await(int call, std::chrono::seconds limit = std::chrono::seconds(20)) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, limit, [&] { return answers_.count(call) != 0; });
        auto it = answers_.find(call);
        return it == answers_.end() ? std::string() : it->second.front();
    }

  private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<int, std::vector<std::string>> answers_;
};

// Dispatches one call and waits (bounded) for its answer, "ok:<json>" or "error:<text>".
inline std::string dispatch_and_wait(AppContext& ctx, std::string_view name,
                                     std::string_view args_json,
                                     std::chrono::seconds limit = std::chrono::seconds(60)) {
    Answers answers;
    if (!dispatch(ctx, name, CommandArgs::parse(args_json), answers.sink(0))) {
        return "no such command";
    }
    return answers.await(0, limit);
}

}  // namespace tvq::testing

#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace tvq {

// A pool for command tasks that grows while every thread is busy, so a task that blocks for
// seconds (a network request) never holds up the others, and shrinks back when idle.
class TaskPool {
  public:
    struct Limits {
        std::size_t kept_threads = 2;  // threads that stay when idle
        std::size_t max_threads = 64;  // beyond this, tasks wait in the queue
        std::chrono::milliseconds idle_timeout{20000};
    };

    explicit TaskPool(Limits limits);
    // Drops the tasks still queued (destroying them) and waits for the running ones to end.
    ~TaskPool();
    TaskPool(const TaskPool&) = delete;
    TaskPool& operator=(const TaskPool&) = delete;

    // Queues a task. A task that cannot be run because no thread can be started is destroyed
    // unrun, which its owner must treat as a failure (a command reply answers its fallback).
    void submit(std::function<void()> task);

    std::size_t thread_count() const;

    // The process-wide pool for command tasks, started on first use and never destroyed, so
    // tasks still running while the process ends find it intact.
    static TaskPool& shared();

  private:
    void worker_loop();

    Limits limits_;
    mutable std::mutex mutex_;
    std::condition_variable work_ready_;
    std::condition_variable all_ended_;
    std::deque<std::function<void()>> queue_;
    std::size_t threads_ = 0;
    std::size_t idle_ = 0;
    bool stopping_ = false;
};

}  // namespace tvq

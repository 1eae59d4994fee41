#include "base/task_pool.h"

#include <system_error>
#include <thread>
#include <utility>

namespace tvq {

TaskPool::TaskPool(Limits limits) : limits_(limits) {}

TaskPool::~TaskPool() {
    std::deque<std::function<void()>> dropped;
    std::unique_lock lock(mutex_);
    stopping_ = true;
    dropped.swap(queue_);
    work_ready_.notify_all();
    all_ended_.wait(lock, [this] { return threads_ == 0; });
    lock.unlock();
    dropped.clear();  // outside the lock: destroying a task may answer a reply
}

void TaskPool::submit(std::function<void()> task) {
    std::unique_lock lock(mutex_);
    if (stopping_) return;  // the task is destroyed unrun
    queue_.push_back(std::move(task));
    if (queue_.size() > idle_ && threads_ < limits_.max_threads) {
        try {
            std::thread(&TaskPool::worker_loop, this).detach();
            ++threads_;
        } catch (const std::system_error&) {
            if (threads_ == 0) {
                // Nothing will ever run it: take it back and destroy it outside the lock.
                std::function<void()> unrun = std::move(queue_.back());
                queue_.pop_back();
                lock.unlock();
                return;
            }
        }
    }
    work_ready_.notify_one();
}

std::size_t TaskPool::thread_count() const {
    std::lock_guard lock(mutex_);
    return threads_;
}

void TaskPool::worker_loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idle_;
        bool woke = work_ready_.wait_for(lock, limits_.idle_timeout,
                                         [this] { return stopping_ || !queue_.empty(); });
        --idle_;
        if (stopping_ || (!woke && threads_ > limits_.kept_threads)) break;
        if (queue_.empty()) continue;
        std::function<void()> task = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        try {
            task();
        } catch (...) {
            // A task owns its own failure reporting; the pool thread must survive it.
        }
        try {
            task = nullptr;  // destroy what the task held before waiting again
        } catch (...) {
        }
        lock.lock();
    }
    --threads_;
    if (threads_ == 0) all_ended_.notify_all();
}

TaskPool& TaskPool::shared() {
    static TaskPool* pool = new TaskPool(Limits{});
    return *pool;
}

}  // namespace tvq

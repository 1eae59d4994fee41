/*
 * Checks how TaskPool grows, limits its threads and shuts down, using tasks that a Gate holds in
 * place. Waiting is bounded by timeouts or a counted number of short sleeps, so a pool that
 * misbehaves fails a check instead of hanging the run.
 */
#include "base/task_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace tvq {
namespace {

using namespace std::chrono_literals;

// A gate the blocked tasks wait on; opened once.
struct Gate {
    std::mutex mutex;
    std::condition_variable cv;
    bool open = false;
    void release() {
        std::lock_guard lock(mutex);
        open = true;
        cv.notify_all();
    }
    void wait() {
        std::unique_lock lock(mutex);
        // The predicate makes a release before the wait count as well, and it absorbs spurious
        // wakeups.
        cv.wait_for(lock, 20s, [&] { return open; });
    }
};

TEST(TaskPoolTest, BlockedTasksDoNotStarveNewOnes) {
    // Eight blocked tasks and the quick one need nine threads at once, which fits under the limit
    // of 16.
    TaskPool pool({.kept_threads = 1, .max_threads = 16, .idle_timeout = 50ms});
    Gate gate;
    std::atomic<int> blocked_done{0};
    for (int i = 0; i < 8; ++i) {
        pool.submit([&] {
            gate.wait();
            ++blocked_done;
        });
    }
    Gate quick;
    pool.submit([&] { quick.release(); });
    {
        std::unique_lock lock(quick.mutex);
        EXPECT_TRUE(quick.cv.wait_for(lock, 10s, [&] { return quick.open; }));
    }
    // Still zero, so the quick task ran while the other eight were unfinished.
    EXPECT_EQ(blocked_done, 0);
    gate.release();
    // Polls for up to 400 times 5 ms, about two seconds.
    for (int i = 0; i < 400 && blocked_done < 8; ++i) std::this_thread::sleep_for(5ms);
    EXPECT_EQ(blocked_done, 8);
    // Idle threads beyond the kept one end after the idle timeout.
    for (int i = 0; i < 400 && pool.thread_count() > 1; ++i) std::this_thread::sleep_for(5ms);
    EXPECT_EQ(pool.thread_count(), 1u);
}

TEST(TaskPoolTest, NeverExceedsItsLimitAndQueuesTheRest) {
    TaskPool pool({.kept_threads = 0, .max_threads = 3, .idle_timeout = 1s});
    Gate gate;
    std::atomic<int> running{0}, peak{0}, done{0};
    for (int i = 0; i < 10; ++i) {
        pool.submit([&] {
            int now = ++running;
            int seen = peak;
            // A failed exchange reloads seen with the current peak, so the loop ends once peak is
            // at least now, and a higher value from another thread is never overwritten.
            while (now > seen && !peak.compare_exchange_weak(seen, now)) {
            }
            gate.wait();
            --running;
            ++done;
        });
    }
    // Gives the pool time to start threads; the gate keeps the running tasks in place, so the
    // count should rest at the limit.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(pool.thread_count(), 3u);
    gate.release();
    for (int i = 0; i < 400 && done < 10; ++i) std::this_thread::sleep_for(5ms);
    EXPECT_EQ(done, 10);
    EXPECT_LE(peak, 3);
}

TEST(TaskPoolTest, DestroyingThePoolDropsQueuedTasksUnrun) {
    auto ran = std::make_shared<std::atomic<int>>(0);
    auto destroyed = std::make_shared<std::atomic<int>>(0);
    // Counts destructions. Each Witness is held by a shared pointer, so copying the task does not
    // count twice, and the count rises when the last copy of its task goes.
    struct Witness {
        explicit Witness(std::shared_ptr<std::atomic<int>> c) : count(std::move(c)) {}
        std::shared_ptr<std::atomic<int>> count;
        ~Witness() { ++*count; }
    };
    Gate gate;
    // Joined, not detached: the pool may drop the gated task too before a thread takes it,
    // and the opener must not release a gate that has gone with this test's frame.
    std::thread opener;
    {
        // With a single thread and the gated task first in line, the five witness tasks are still
        // queued when the pool is destroyed.
        TaskPool pool({.kept_threads = 0, .max_threads = 1, .idle_timeout = 1s});
        pool.submit([&] { gate.wait(); });
        for (int i = 0; i < 5; ++i) {
            auto witness = std::make_shared<Witness>(destroyed);
            pool.submit([witness, ran] { ++*ran; });
        }
        // The gate opens from another thread because this one is by then inside the pool's
        // destructor, which may wait for the gated task.
        opener = std::thread([&] {
            std::this_thread::sleep_for(50ms);
            gate.release();
        });
    }
    opener.join();
    EXPECT_EQ(*ran, 0);
    EXPECT_EQ(*destroyed, 5);
}

}  // namespace
}  // namespace tvq

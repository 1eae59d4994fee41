#include "commands/batch/batch_pool.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace tvq {
namespace {

TEST(BatchPoolTest, ProcessorQuotaOfTheControlGroup) {
    EXPECT_EQ(cpu_max_quota("max 100000\n"), std::nullopt);
    EXPECT_EQ(cpu_max_quota("200000 100000\n"), 2u);
    EXPECT_EQ(cpu_max_quota("150000 100000"), 1u);  // whole processors
    EXPECT_EQ(cpu_max_quota("50000 100000"), 1u);   // at least one
    EXPECT_EQ(cpu_max_quota("400000 0"), std::nullopt);
    EXPECT_EQ(cpu_max_quota("garbage"), std::nullopt);
    EXPECT_EQ(cfs_quota("-1\n", "100000\n"), std::nullopt);
    EXPECT_EQ(cfs_quota("300000\n", "100000\n"), 3u);
    EXPECT_GE(available_processors(), 1u);
}

TEST(BatchPoolTest, OneProcessorIsLeftToTheDesktop) {
    EXPECT_EQ(batch_thread_count(0), 1u);
    EXPECT_EQ(batch_thread_count(1), 1u);
    EXPECT_EQ(batch_thread_count(2), 1u);
    EXPECT_EQ(batch_thread_count(8), 7u);
    EXPECT_EQ(batch_thread_name(0), "tvq-batch-0");
    EXPECT_EQ(batch_thread_name(12), "tvq-batch-12");
}

TEST(BatchPoolTest, EveryIndexRunsOnceOnANamedPoolThread) {
    for (unsigned threads : {1u, 3u}) {
        SCOPED_TRACE(threads);
        std::mutex mutex;
        std::vector<int> runs(50, 0);
        std::set<std::string> names;
        std::set<std::thread::id> ids;
        ASSERT_TRUE(run_batch_pool(threads, runs.size(), [&](size_t i) {
                        char name[16] = {};
                        pthread_getname_np(pthread_self(), name, sizeof(name));
                        std::lock_guard lock(mutex);
                        ++runs[i];
                        names.insert(name);
                        ids.insert(std::this_thread::get_id());
                    }).ok());
        EXPECT_EQ(runs, std::vector<int>(50, 1));
        EXPECT_LE(ids.size(), threads);
        EXPECT_FALSE(ids.count(std::this_thread::get_id()));
        for (const auto& n : names) EXPECT_EQ(n.rfind("tvq-batch-", 0), 0u) << n;
    }
    EXPECT_TRUE(run_batch_pool(2, 0, [](size_t) { ADD_FAILURE(); }).ok());
}

TEST(MemoryGateTest, AJobWaitsWhileTheRunningOnesHoldTheMemory) {
    MemoryGate gate(100);
    std::atomic<bool> cancel{false};
    ASSERT_TRUE(gate.acquire(60, cancel));
    ASSERT_TRUE(gate.acquire(40, cancel));  // exactly the budget
    std::atomic<bool> started{false};
    std::thread waiting([&] {
        EXPECT_TRUE(gate.acquire(50, cancel));
        started = true;
        gate.release(50);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(started.load());
    gate.release(40);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(started.load()) << "60 + 50 is still over the budget";
    gate.release(60);
    waiting.join();
    EXPECT_TRUE(started.load());

    // Alone, a job larger than the whole budget may still try.
    ASSERT_TRUE(gate.acquire(1000, cancel));
    // A cancel ends the wait without a reservation.
    std::thread cancelled([&] { EXPECT_FALSE(gate.acquire(10, cancel)); });
    cancel = true;
    cancelled.join();
    gate.release(1000);
    cancel = false;
    EXPECT_TRUE(gate.acquire(100, cancel));
}

}  // namespace
}  // namespace tvq

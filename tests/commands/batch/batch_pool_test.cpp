#include "commands/batch/batch_pool.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <tbb/parallel_for.h>

#include <atomic>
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

TEST(BatchPoolTest, ThreadsWithoutAJobHelpWithTheRunningJobsSteps) {
    // Two jobs on three threads: the quick one ends at once, and the idle threads take part
    // in the slow one's parallel step instead of waiting for it.
    std::atomic<bool> helped{false};
    ASSERT_TRUE(run_batch_pool(3, 2, [&](size_t job) {
                    if (job == 1) return;
                    const auto owner = std::this_thread::get_id();
                    tbb::parallel_for(0, 2000, [&](int) {
                        if (helped) return;
                        if (std::this_thread::get_id() != owner) helped = true;
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    });
                }).ok());
    EXPECT_TRUE(helped);
}

TEST(BatchPoolTest, AThreadWaitingForItsJobsStepsNeverStartsAnotherJob) {
    // Another job started inside the wait would hold two jobs' memory on one thread, and could
    // wait for memory its own suspended job holds.
    static thread_local int jobs_on_this_thread = 0;
    std::atomic<int> nested{0};
    ASSERT_TRUE(run_batch_pool(3, 60, [&](size_t) {
                    if (jobs_on_this_thread++ > 0) ++nested;
                    // Few long steps: the job's thread soon waits for steps another thread took.
                    tbb::parallel_for(0, 4, [](int) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    });
                    --jobs_on_this_thread;
                }).ok());
    EXPECT_EQ(nested.load(), 0);
}

}  // namespace
}  // namespace tvq

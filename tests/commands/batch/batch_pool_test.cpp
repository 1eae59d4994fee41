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

}  // namespace
}  // namespace tvq

/*
 * Tests how many threads and job lanes a batch gets, and how `run_batch_pool` schedules jobs over
 * them. A job has two stages: `start`, which can end the job, decline it for now or let it go on,
 * and `finish`, which follows only a start that let it go on. The stages run on pool threads, so
 * the tests guard shared counters with a mutex or make them atomic and read plain ones after the
 * pool has returned. Some tests rely on short sleeps to make stages overlap.
 */
#include "commands/batch/batch_pool.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace tvq {
namespace {

// The quota is divided by the period and rounded down, but never below one: 150000 over 100000
// gives 1, and 50000 over 100000 would be 0 and is raised to 1. No limit, a period of 0 and
// unreadable text all give no value, which is distinct from a quota of one.
TEST(BatchPoolTest, ProcessorQuotaOfTheControlGroup) {
    EXPECT_EQ(cpu_max_quota("max 100000\n"), std::nullopt);
    EXPECT_EQ(cpu_max_quota("200000 100000\n"), 2u);
    EXPECT_EQ(cpu_max_quota("150000 100000"), 1u);  // whole processors
    EXPECT_EQ(cpu_max_quota("50000 100000"), 1u);   // at least one
    EXPECT_EQ(cpu_max_quota("400000 0"), std::nullopt);
    EXPECT_EQ(cpu_max_quota("garbage"), std::nullopt);
    // The older form keeps quota and period in two separate texts, and a quota of -1 means no
    // limit.
    EXPECT_EQ(cfs_quota("-1\n", "100000\n"), std::nullopt);
    EXPECT_EQ(cfs_quota("300000\n", "100000\n"), 3u);
    EXPECT_GE(available_processors(), 1u);
}

// One processor is held back from the batch, so 8 give 7 threads, yet a machine with one
// processor, or an unknown count of 0, still gets one thread.
TEST(BatchPoolTest, OneProcessorIsLeftToTheDesktop) {
    EXPECT_EQ(batch_thread_count(0), 1u);
    EXPECT_EQ(batch_thread_count(1), 1u);
    EXPECT_EQ(batch_thread_count(2), 1u);
    EXPECT_EQ(batch_thread_count(8), 7u);
    // These rows fit one lane fewer for every full seven threads: 6 keep 6, 7 give 6, 14 give 12
    // and 63 give 54. Zero threads still yield one lane, so a batch can always move forward.
    struct Lanes {
        unsigned threads, lanes;
    } lanes[] = {{0, 1}, {1, 1}, {3, 3}, {6, 6}, {7, 6}, {14, 12}, {63, 54}};
    for (const Lanes& c : lanes) EXPECT_EQ(batch_job_lanes(c.threads), c.lanes) << c.threads;
    EXPECT_EQ(batch_thread_name(0), "tvq-batch-0");
    EXPECT_EQ(batch_thread_name(12), "tvq-batch-12");
}

// Stages whose start runs `body` and ends the job there.
BatchStages start_only(std::function<void(size_t)> body) {
    // The body is moved into the stage, so it outlives this call. A finish after `Ended` breaks
    // the contract between the stages and is reported as a failure.
    return {.start =
                [body = std::move(body)](size_t i, bool) {
                    body(i);
                    return BatchStart::Ended;
                },
            .finish = [](size_t) { ADD_FAILURE() << "an ended job was finished"; }};
}

TEST(BatchPoolTest, EveryJobIsStartedAndFinishedOnceOnANamedPoolThread) {
    for (unsigned threads : {1u, 3u}) {
        SCOPED_TRACE(threads);
        std::mutex mutex;
        std::vector<int> starts(50, 0), finishes(50, 0);
        std::set<std::string> names;
        std::set<std::thread::id> ids;
        auto note = [&](std::vector<int>& count, size_t i) {
            // Linux limits a thread name to 16 bytes including the closing zero, so this buffer
            // holds any name in full.
            char name[16] = {};
            pthread_getname_np(pthread_self(), name, sizeof(name));
            std::lock_guard lock(mutex);
            ++count[i];
            names.insert(name);
            ids.insert(std::this_thread::get_id());
        };
        // Every third job ends in its start, as a failed decode does.
        ASSERT_TRUE(run_batch_pool(threads, starts.size(),
                                   {.start =
                                        [&](size_t i, bool) {
                                            note(starts, i);
                                            return i % 3 == 0 ? BatchStart::Ended
                                                              : BatchStart::Started;
                                        },
                                    .finish = [&](size_t i) { note(finishes, i); }})
                        .ok());
        // Exactly one start each: a 0 would be a skipped job, a 2 a job given to two threads.
        EXPECT_EQ(starts, std::vector<int>(50, 1));
        for (size_t i = 0; i < finishes.size(); ++i) EXPECT_EQ(finishes[i], i % 3 == 0 ? 0 : 1);
        // An upper bound only, as a quick thread may take every job before the others wake.
        EXPECT_LE(ids.size(), threads);
        // The calling thread just waits for the pool; it must not run a stage itself.
        EXPECT_FALSE(ids.count(std::this_thread::get_id()));
        for (const auto& n : names) EXPECT_EQ(n.rfind("tvq-batch-", 0), 0u) << n;
    }
    // With no jobs the pool reports success without calling either stage.
    EXPECT_TRUE(run_batch_pool(2, 0, start_only([](size_t) { ADD_FAILURE(); })).ok());
}

TEST(BatchPoolTest, TheLastJobsStartBesideTheFirstJobsFinishes) {
    // Three jobs on two threads: the third one's serial start runs while the first two are
    // finished, not after one of them.
    std::mutex mutex;
    std::vector<std::string> events;
    auto note = [&](std::string e) {
        std::lock_guard lock(mutex);
        events.push_back(std::move(e));
    };
    // Each start takes 5 ms and each finish 150 ms, so the first finish cannot be noted before
    // about 155 ms. The third start should be noted long before that; if it had to wait for a free
    // thread, it would come after the first `finished`.
    ASSERT_TRUE(run_batch_pool(2, 3,
                               {.start =
                                    [&](size_t i, bool) {
                                        note("start " + std::to_string(i));
                                        std::this_thread::sleep_for(std::chrono::milliseconds(5));
                                        return BatchStart::Started;
                                    },
                                .finish =
                                    [&](size_t) {
                                        std::this_thread::sleep_for(std::chrono::milliseconds(150));
                                        note("finished");
                                    }})
                    .ok());
    // Three starts and three finishes. Checking the count first ensures that both searches below
    // find their event.
    ASSERT_EQ(events.size(), 6u);
    const auto third = std::find(events.begin(), events.end(), "start 2");
    const auto first_end = std::find(events.begin(), events.end(), "finished");
    EXPECT_LT(third, first_end);
}

TEST(BatchPoolTest, AStartDeclinedForMemoryIsMadeLaterWaiting) {
    std::mutex mutex;
    std::vector<int> waited(20, 0), finished(20, 0);
    ASSERT_TRUE(run_batch_pool(3, 20,
                               {.start =
                                    [&](size_t i, bool wait) {
                                        // Plays a shortage of memory: a start that may not wait is
                                        // always put off. Declined attempts are not counted, so
                                        // the ones expected below mean that each job got a single
                                        // waiting start and that none was dropped after being
                                        // declined.
                                        if (!wait) return BatchStart::Declined;
                                        std::lock_guard lock(mutex);
                                        ++waited[i];
                                        return BatchStart::Started;
                                    },
                                .finish =
                                    [&](size_t i) {
                                        std::lock_guard lock(mutex);
                                        ++finished[i];
                                    }})
                    .ok());
    EXPECT_EQ(waited, std::vector<int>(20, 1));
    EXPECT_EQ(finished, std::vector<int>(20, 1));
}

TEST(BatchPoolTest, ThreadsWithoutAJobHelpWithTheRunningJobsSteps) {
    // Two jobs on three threads: the quick one ends at once, and the idle threads take part
    // in the slow one's parallel step instead of waiting for it.
    std::atomic<bool> helped{false};
    ASSERT_TRUE(run_batch_pool(3, 2, start_only([&](size_t job) {
                                   // The second job returns at once, which leaves its thread free
                                   // to help the first.
                                   if (job == 1) return;
                                   const auto owner = std::this_thread::get_id();
                                   tbb::parallel_for(0, 2000, [&](int) {
                                       // Once another thread has taken a step, the remaining ones
                                       // return immediately. The 2000 steps of 1 ms are thus only
                                       // an upper limit, giving idle threads about two seconds to
                                       // join in before the test fails.
                                       if (helped) return;
                                       if (std::this_thread::get_id() != owner) helped = true;
                                       std::this_thread::sleep_for(std::chrono::milliseconds(1));
                                   });
                               }))
                    .ok());
    EXPECT_TRUE(helped);
}

TEST(BatchPoolTest, AThreadWaitingForItsJobsStepsNeverStartsAnotherJob) {
    // Another job started inside the wait would hold two jobs' memory on one thread, and could
    // wait for memory its own suspended job holds.
    static thread_local int in_a_stage = 0;
    std::atomic<int> nested{0};
    auto stage = [&] {
        // If the wait inside `parallel_for` picked up another job, that job's stage would enter
        // here on the same thread with the count already at 1 and be recorded. Both stages go
        // through this lambda, so a start nested in a finish is caught too.
        if (in_a_stage++ > 0) ++nested;
        // Few long steps: the job's thread soon waits for steps another thread took.
        tbb::parallel_for(0, 4,
                          [](int) { std::this_thread::sleep_for(std::chrono::milliseconds(2)); });
        --in_a_stage;
    };
    ASSERT_TRUE(run_batch_pool(3, 60,
                               {.start =
                                    [&](size_t, bool) {
                                        stage();
                                        return BatchStart::Started;
                                    },
                                .finish = [&](size_t) { stage(); }})
                    .ok());
    EXPECT_EQ(nested.load(), 0);
}

}  // namespace
}  // namespace tvq

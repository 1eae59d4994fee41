#pragma once

// The batch export's worker pool: sized to the processors the process may use, built for one
// call, its threads named "tvq-batch-N".

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace tvq {

// The processor quota of a cgroup v2 "cpu.max" text ("max 100000", "200000 100000"): the
// whole processors it allows, at least 1; none without a limit or for a text that is not one.
std::optional<unsigned> cpu_max_quota(std::string_view cpu_max);

// The quota of a cgroup v1 pair cpu.cfs_quota_us / cpu.cfs_period_us (quota -1: none).
std::optional<unsigned> cfs_quota(std::string_view quota_us, std::string_view period_us);

// Processors the process may use: the smaller of its control group's processor quota (the
// tightest of the group and its parents) and its affinity mask; the online processors when
// neither can be read; at least 1.
unsigned available_processors();

// max(1, processors - 1): one processor is left to the desktop.
unsigned batch_thread_count(unsigned processors);

// How many of the pool's threads run a job of their own at a time: all of them on small
// machines, one in seven fewer from seven up. The threads without a job help with the running
// jobs' parallel steps, so each job's canvases live shorter and fewer memory-bound steps
// stream at once; with every thread on a job of its own, a 15-processor machine got a fifth
// less done.
unsigned batch_job_lanes(unsigned threads);

// "tvq-batch-" and the index in decimal.
std::string batch_thread_name(unsigned index);

// How the first part of a batch job went.
enum class BatchStart {
    Started,   // the rest is to run
    Ended,     // done already: failed, skipped or cancelled
    Declined,  // not now (only when it was not to wait): to be started later
};

// A batch job in two parts: `start` the serial one (reading and decoding its source), `finish`
// the rest, whose data-parallel steps share the pool. With `wait` false, start may decline
// instead of waiting (for memory).
struct BatchStages {
    std::function<BatchStart(size_t job, bool wait)> start;
    std::function<void(size_t job)> finish;
};

// Runs every job in [0, count) on a pool of `threads` of the process's worker threads, named by
// batch_thread_name while they work in it; the caller only waits until all are done. Up to
// batch_job_lanes(threads) threads each start a job and finish it; while fewer jobs are left to
// start than threads run jobs, a thread that has started one starts the next before finishing
// its own (without waiting), for the first free thread to finish, so that the serial first parts of
// the last jobs run beside the first jobs' parallel steps instead of after them. A thread without a
// job helps the running ones; a thread waiting for its own steps never starts another job. The
// stages must not throw. Fails with "Thread pool init failed: {}" when the pool cannot be made.
Status run_batch_pool(unsigned threads, size_t count, const BatchStages& stages);

}  // namespace tvq

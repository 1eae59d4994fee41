#pragma once

// The batch export's worker pool: sized to the processors the process may use, built for one
// call, its threads named "tvq-batch-N".

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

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

// "tvq-batch-" and the index in decimal.
std::string batch_thread_name(unsigned index);

// Runs body(i) once for every i in [0, count) on a pool of `threads` of the process's worker
// threads, named by batch_thread_name while they work in it; the caller only waits until all
// are done. Each body runs on one thread, and the data-parallel steps it starts share the
// pool: a thread whose jobs are done helps the running ones instead of idling through the
// last wave, while a thread waiting for its own steps never starts another job. `body` must
// not throw. Fails with "Thread pool init failed: {}" when the pool cannot be made.
Status run_batch_pool(unsigned threads, size_t count, const std::function<void(size_t)>& body);

}  // namespace tvq

/*
 * Works out how many processors the process may use, then runs a batch's jobs on a TBB arena of
 * that scale. The count comes from the cgroup files under /proc and /sys, narrowed by the affinity
 * mask. run_batch_pool enqueues one parallel loop whose iterations are lanes; the lanes share a
 * JobQueue, and each keeps taking jobs until it finds none. The calling thread stays outside the
 * arena and sleeps until the loop reports that it is done.
 */
#include "commands/batch/batch_pool.h"

#include <pthread.h>
#include <sched.h>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#include <tbb/task_scheduler_observer.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "utils/atomic_file.h"
#include "utils/numbers.h"

namespace tvq {
namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.remove_suffix(1);
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    return s;
}

// Whole processors in a quota, rounded down but never below 1: 250000/100000 gives 2, and
// 50000/100000 gives 0, raised to 1. A zero period would divide by zero, so it counts as no limit.
std::optional<unsigned> quota_of(uint64_t quota, uint64_t period) {
    if (period == 0) return std::nullopt;
    return unsigned(std::clamp<uint64_t>(quota / period, 1, 1u << 16));
}

std::optional<std::string> read_text(const std::filesystem::path& path) {
    auto text = read_file(path);
    if (!text) return std::nullopt;
    return std::move(text).value();
}

// An empty value stands for "no limit" on both sides, so an empty `more` leaves `limit` alone and
// any value replaces an empty `limit`.
void tighten(std::optional<unsigned>& limit, std::optional<unsigned> more) {
    if (more && (!limit || *more < *limit)) limit = more;
}

// The tightest limit of a group and its parents below a cgroup mount.
template <typename ReadLevel>
std::optional<unsigned> walk_up(const std::filesystem::path& mount, std::string_view group,
                                ReadLevel&& read_level) {
    std::optional<unsigned> limit;
    // The leading slash has to go: joining the mount with an absolute path would drop the mount.
    std::filesystem::path rel = std::filesystem::path(std::string(group)).relative_path();
    while (true) {
        tighten(limit, read_level(mount / rel));
        // Tested after the read, so that the mount's own level is read too: "/a/b" reads a/b, then
        // a, then the mount itself.
        if (rel.empty()) break;
        rel = rel.parent_path();
    }
    return limit;
}

// Goes through the lines of /proc/self/cgroup: "0::/group" is the v2 hierarchy, while
// "4:cpu,cpuacct:/group" is a v1 one. Limits found under both are combined, the smallest winning.
std::optional<unsigned> cgroup_quota() {
    const auto self = read_text("/proc/self/cgroup");
    if (!self) return std::nullopt;
    std::optional<unsigned> limit;
    std::string_view rest = *self;
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        // "hierarchy:controllers:path"
        const size_t a = line.find(':');
        const size_t b = a == std::string_view::npos ? a : line.find(':', a + 1);
        if (b == std::string_view::npos) continue;
        const std::string_view controllers = line.substr(a + 1, b - a - 1);
        // All that follows the second colon, so a group path may contain colons itself.
        const std::string_view group = line.substr(b + 1);
        if (line.substr(0, a) == "0" && controllers.empty()) {
            tighten(limit, walk_up("/sys/fs/cgroup", group, [](const std::filesystem::path& dir) {
                        const auto text = read_text(dir / "cpu.max");
                        return text ? cpu_max_quota(*text) : std::nullopt;
                    }));
        } else if (controllers.find("cpu") != std::string_view::npos) {
            // Both mount names are tried. Files that cannot be read yield no limit, and reading
            // the same group twice changes nothing, as only the minimum is kept.
            for (const char* mount : {"/sys/fs/cgroup/cpu,cpuacct", "/sys/fs/cgroup/cpu"}) {
                tighten(limit, walk_up(mount, group, [](const std::filesystem::path& dir) {
                            const auto q = read_text(dir / "cpu.cfs_quota_us");
                            const auto p = read_text(dir / "cpu.cfs_period_us");
                            return q && p ? cfs_quota(*q, *p) : std::nullopt;
                        }));
            }
        }
    }
    return limit;
}

}  // namespace

std::optional<unsigned> cpu_max_quota(std::string_view cpu_max) {
    const std::string_view text = trim(cpu_max);
    const size_t space = text.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    uint64_t quota = 0, period = 0;
    if (!parse_uint(text.substr(0, space), quota) || !parse_uint(text.substr(space + 1), period)) {
        return std::nullopt;  // "max" and anything unreadable
    }
    return quota_of(quota, period);
}

std::optional<unsigned> cfs_quota(std::string_view quota_us, std::string_view period_us) {
    uint64_t quota = 0, period = 0;
    if (!parse_uint(trim(quota_us), quota) || !parse_uint(trim(period_us), period)) {
        return std::nullopt;  // -1: no limit
    }
    return quota_of(quota, period);
}

unsigned available_processors() {
    std::optional<unsigned> count = cgroup_quota();
    cpu_set_t set;
    CPU_ZERO(&set);
    // The call can fail, for one when the kernel's mask is larger than cpu_set_t; the quota alone
    // then decides, or the online count below. With a quota of 4 and a mask of 2 processors the
    // result is 2.
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        tighten(count, unsigned(std::max(1, CPU_COUNT(&set))));
    }
    if (!count) {
        const long online = sysconf(_SC_NPROCESSORS_ONLN);
        count = online > 0 ? unsigned(online) : 1u;
    }
    return std::max(*count, 1u);
}

unsigned batch_thread_count(unsigned processors) {
    return processors > 1 ? processors - 1 : 1;
}

// Integer division sets the steps: 6 threads give 6 lanes, 7 give 6, and 15 give 13.
unsigned batch_job_lanes(unsigned threads) {
    return std::max(1u, threads - threads / 7);
}

std::string batch_thread_name(unsigned index) {
    return "tvq-batch-" + uint_text(index);
}

namespace {

// Names the threads working in the batch's arena "tvq-batch-N" by their slot, and gives each
// its own name back when it leaves: the process's workers serve other arenas afterwards.
class BatchThreadNames : public tbb::task_scheduler_observer {
  public:
    explicit BatchThreadNames(tbb::task_arena& arena) : tbb::task_scheduler_observer(arena) {
        observe(true);
    }
    // Observation ends here, while the object is still whole; otherwise a worker could enter a
    // callback on an observer already destroyed.
    ~BatchThreadNames() override { observe(false); }

    void on_scheduler_entry(bool) override {
        pthread_getname_np(pthread_self(), saved_name, sizeof saved_name);
        // A negative index means the thread has no slot, and would become a huge unsigned number
        // without the clamp. Linux takes 15 characters at most for a thread name, which leaves
        // five digits after the prefix.
        const int slot = tbb::this_task_arena::current_thread_index();
        pthread_setname_np(pthread_self(), batch_thread_name(unsigned(std::max(slot, 0))).c_str());
    }
    void on_scheduler_exit(bool) override { pthread_setname_np(pthread_self(), saved_name); }

  private:
    // One observer serves all the workers, so each thread keeps its old name in its own storage;
    // entry and exit run on the thread concerned.
    static thread_local char saved_name[16];
};

thread_local char BatchThreadNames::saved_name[16] = "";

}  // namespace

namespace {

// The jobs not yet started, in order (a declined one goes back to the front), and the jobs
// started ahead that wait to be finished.
class JobQueue {
  public:
    explicit JobQueue(size_t count) : count_(count) {}
    std::optional<size_t> take() {
        std::lock_guard lock(mutex_);
        if (!returned_.empty()) return pop(returned_);
        if (next_ == count_) return std::nullopt;
        return next_++;
    }
    void give_back(size_t job) {
        std::lock_guard lock(mutex_);
        returned_.push_back(job);
    }
    // Jobs not yet started, returned ones included but ready ones not: with 10 jobs, 8 handed out
    // and 1 given back, it is 3.
    size_t left() {
        std::lock_guard lock(mutex_);
        return count_ - next_ + returned_.size();
    }
    void put_ready(size_t job) {
        std::lock_guard lock(mutex_);
        ready_.push_back(job);
    }
    std::optional<size_t> take_ready() {
        std::lock_guard lock(mutex_);
        if (ready_.empty()) return std::nullopt;
        return pop(ready_);
    }

  private:
    // The caller must hold the mutex and have checked that the list is not empty. The job added
    // last comes out first.
    static size_t pop(std::vector<size_t>& jobs) {
        const size_t job = jobs.back();
        jobs.pop_back();
        return job;
    }
    std::mutex mutex_;
    size_t next_ = 0;
    const size_t count_;
    std::vector<size_t> returned_;
    std::vector<size_t> ready_;
};

// One thread's part of the batch. Jobs started ahead are finished first, by whichever thread
// is free; each stage runs in isolation, so that waiting for its own steps a thread only helps
// with those.
void run_lane(JobQueue& queue, size_t lanes, const BatchStages& stages) {
    // Without isolation, a thread waiting inside a job's parallel step could pick up another
    // lane's iteration and bury its own job beneath a new one.
    auto isolated = [](auto&& step) { tbb::this_task_arena::isolate(step); };
    while (true) {
        if (const auto ready = queue.take_ready()) {
            isolated([&] { stages.finish(*ready); });
            continue;
        }
        const auto job = queue.take();
        // Leaving is fine even if another lane later puts a job in either list: that lane comes
        // back to the top of its loop after its own job and takes it, so no job is lost.
        if (!job) return;
        BatchStart started = BatchStart::Ended;
        isolated([&] { started = stages.start(*job, true); });
        if (started != BatchStart::Started) continue;
        // With 20 jobs and 13 lanes this first holds once 8 jobs are taken and 12 are left. A
        // batch smaller than the lane count looks ahead from its first job.
        if (queue.left() < lanes) {
            if (const auto next = queue.take()) {
                BatchStart second = BatchStart::Ended;
                // Must not wait: this thread still holds an unfinished job, and the memory waited
                // for might be that job's own.
                isolated([&] { second = stages.start(*next, false); });
                if (second == BatchStart::Started) queue.put_ready(*next);
                if (second == BatchStart::Declined) queue.give_back(*next);
            }
        }
        isolated([&] { stages.finish(*job); });
    }
}

}  // namespace

Status run_batch_pool(unsigned threads, size_t count, const BatchStages& stages) {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool failed = false;
    try {
        // No slot is kept for the caller: it only waits, as the jobs run on the workers.
        const unsigned pool = std::max(threads, 1u), lanes = batch_job_lanes(pool);
        tbb::task_arena arena(int(pool), 0);
        // Declared after the arena so that it is destroyed first, while the arena it observes
        // still exists.
        BatchThreadNames names(arena);
        JobQueue queue(count);
        // enqueue returns at once and the lambda refers to locals of this function, so the
        // function must not return before `done` is set.
        arena.enqueue([&] {
            try {
                tbb::parallel_for(
                    tbb::blocked_range<size_t>(0, std::min<size_t>(lanes, count), 1),
                    [&](const tbb::blocked_range<size_t>& range) {
                        // The grain of 1 and the simple partitioner split the range down to single
                        // lanes, so no thread is handed two to run one after the other.
                        for (size_t i = range.begin(); i < range.end(); ++i) {
                            run_lane(queue, lanes, stages);
                        }
                    },
                    tbb::simple_partitioner());
            } catch (...) {
                failed = true;  // the stages catch their own: only the pool itself fails here
            }
            // `failed` is written before this lock and read after the wait, so the mutex orders
            // the two. Notifying under the lock keeps the caller from returning, and destroying
            // `finished`, during the call.
            std::lock_guard lock(mutex);
            done = true;
            finished.notify_all();
        });
        std::unique_lock lock(mutex);
        finished.wait(lock, [&] { return done; });
    } catch (const std::exception& e) {
        return Failure{std::string("Thread pool init failed: ") + e.what()};
    }
    if (failed) return Failure{"Batch thread panicked"};
    return ok_status();
}

}  // namespace tvq

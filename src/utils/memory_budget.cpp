/*
 * Memory accounting in two independent parts. One reads what the system can still give, fresh on
 * each query; the other counts only what jobs reserve through a gate against its fixed budget.
 * Both add byte counts with saturation, so an overflowing size compares as huge.
 */
#include "utils/memory_budget.h"

#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "utils/image.h"

namespace tvq {
namespace {

uint64_t system_available_bytes() {
    if (FILE* f = std::fopen("/proc/meminfo", "re")) {
        char line[256];
        bool found = false;
        uint64_t kib = 0;
        while (!found && std::fgets(line, sizeof line, f)) {
            std::string_view text(line);
            constexpr std::string_view kKey = "MemAvailable:";
            if (text.substr(0, kKey.size()) != kKey) continue;
            // from_chars skips no leading blanks, so the padding goes first; it then stops at the
            // unit after the digits.
            text.remove_prefix(kKey.size());
            while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), kib);
            (void)end;
            found = ec == std::errc();
            if (!found) break;
        }
        std::fclose(f);
        if (found) return kib * 1024;
    }
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page_size = sysconf(_SC_PAGESIZE);
    // With no usable figure from either source, assume 1 GiB.
    if (pages <= 0 || page_size <= 0) return uint64_t(1) << 30;
    return uint64_t(pages) * uint64_t(page_size) / 2;
}

}  // namespace

uint64_t available_memory_bytes() {
    // Buffers kept for reuse are taken by the next allocations or given back before them.
    return add_bytes(system_available_bytes(), kept_sample_bytes());
}

bool fits_available_memory(uint64_t bytes) {
    return bytes <= available_memory_bytes();
}

uint64_t image_bytes(uint64_t width, uint64_t height, uint64_t channels) {
    uint64_t pixels = 0, bytes = 0;
    if (__builtin_mul_overflow(width, height, &pixels) ||
        __builtin_mul_overflow(pixels, channels, &bytes)) {
        return UINT64_MAX;
    }
    return bytes;
}

uint64_t add_bytes(uint64_t a, uint64_t b) {
    uint64_t sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? UINT64_MAX : sum;
}

// The condition is tested again after each wake-up, since another waiter may have taken the room.
// With a budget of 100 and 60 reserved, 40 starts and 50 waits. `cancel` is looked at only when
// the job would have to wait.
bool MemoryGate::acquire(uint64_t bytes, const std::atomic<bool>& cancel) {
    std::unique_lock lock(mutex_);
    while (must_wait(bytes)) {
        if (cancel.load()) return false;
        // Woken when a job ends; the timeout notices a cancel while nothing ends.
        freed_.wait_for(lock, std::chrono::milliseconds(50));
    }
    reserved_ += bytes;
    ++running_;
    return true;
}

bool MemoryGate::try_acquire(uint64_t bytes) {
    std::lock_guard lock(mutex_);
    if (must_wait(bytes)) return false;
    reserved_ += bytes;
    ++running_;
    return true;
}

void MemoryGate::release(uint64_t bytes) {
    {
        std::lock_guard lock(mutex_);
        // `bytes` must equal the amount acquired: the counter is unsigned and would wrap below
        // zero.
        reserved_ -= bytes;
        --running_;
    }
    // Wakes all waiters, because they ask for different sizes and a smaller one may fit where
    // another does not.
    freed_.notify_all();
}

}  // namespace tvq

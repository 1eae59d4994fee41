#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace tvq {

// Memory the system can still give without swapping (MemAvailable), or, where that cannot be
// read, half the physical memory, plus the sample buffers kept for reuse (kept_sample_bytes).
// Read anew on every call.
uint64_t available_memory_bytes();

// Whether a buffer of `bytes` may be attempted: within the memory available now. Sizes that a
// header claims are checked with this before anything is allocated.
bool fits_available_memory(uint64_t bytes);

// Byte counts for such checks, held at UINT64_MAX instead of wrapping around, so that a size
// beyond 64 bits never passes for a small one: the samples of a width x height image of
// `channels` bytes a pixel, and a sum of counts.
uint64_t image_bytes(uint64_t width, uint64_t height, uint64_t channels);
uint64_t add_bytes(uint64_t a, uint64_t b);

// Holds job starts back while memory is short (batch jobs, the panels of a multi-panel
// export): a job may start when the memory it reserves fits in the budget beside the
// reservations of the running jobs, or when no job runs (it then fails alone if the memory
// cannot be had).
class MemoryGate {
  public:
    explicit MemoryGate(uint64_t budget) : budget_(budget) {}

    // Waits for room; false, without a reservation, when `cancel` is raised while waiting.
    bool acquire(uint64_t bytes, const std::atomic<bool>& cancel);
    // The same without waiting: false, without a reservation, where acquire would wait.
    bool try_acquire(uint64_t bytes);
    void release(uint64_t bytes);

  private:
    // Whether `bytes` must wait for running jobs to end; mutex_ held.
    bool must_wait(uint64_t bytes) const {
        return running_ > 0 && add_bytes(reserved_, bytes) > budget_;
    }
    std::mutex mutex_;
    std::condition_variable freed_;
    const uint64_t budget_;
    uint64_t reserved_ = 0;
    unsigned running_ = 0;
};

// A reservation of a gate, released when it goes out of scope.
class MemoryReservation {
  public:
    // `bytes` must have been acquired from `gate`.
    MemoryReservation(MemoryGate& gate, uint64_t bytes) : gate_(gate), bytes_(bytes) {}
    MemoryReservation(const MemoryReservation&) = delete;
    MemoryReservation& operator=(const MemoryReservation&) = delete;
    ~MemoryReservation() { gate_.release(bytes_); }

  private:
    MemoryGate& gate_;
    uint64_t bytes_;
};

}  // namespace tvq

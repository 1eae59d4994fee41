#include "utils/memory_budget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "utils/image.h"

namespace tvq {
namespace {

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

TEST(MemoryGateTest, ATryTakesOnlyWhatWouldNotWait) {
    MemoryGate gate(100);
    EXPECT_TRUE(gate.try_acquire(1000)) << "alone, any job may try";
    EXPECT_FALSE(gate.try_acquire(1));
    gate.release(1000);
    EXPECT_TRUE(gate.try_acquire(60));
    EXPECT_TRUE(gate.try_acquire(40));  // exactly the budget
    EXPECT_FALSE(gate.try_acquire(1));
    gate.release(40);
    EXPECT_FALSE(gate.try_acquire(41));
    EXPECT_TRUE(gate.try_acquire(40));
}

// A batch keeps the buffers its jobs free for the next ones. Those pages are no less free
// for the next job than pages given back: a job that checks for memory before it starts must
// not be refused because the jobs before it left buffers it would reuse.
TEST(MemoryBudgetTest, AFreedSampleBufferCountsAsAvailableWhetherKeptOrGivenBack) {
    constexpr size_t kBytes = size_t(512) << 20;
    for (bool kept : {false, true}) {
        SCOPED_TRACE(kept ? "kept for reuse" : "given back");
        std::optional<SampleBufferReuse> scope;
        if (kept) scope.emplace();
        SampleBuffer written(kBytes);
        std::fill(written.begin(), written.end(), uint8_t(0x5A));  // every page held
        const uint64_t while_held = available_memory_bytes();
        written = SampleBuffer();
        EXPECT_GE(available_memory_bytes(), while_held + kBytes / 2);
    }
}

TEST(MemoryBudgetTest, ByteCountsBeyond64BitsStayAtTheLimit) {
    constexpr uint64_t kMax = UINT64_MAX;
    struct Case {
        uint64_t width, height, channels, bytes;
    } cases[] = {
        {6000, 4000, 3, 72'000'000},
        {0, kMax, 3, 0},
        {4294967295u, 4294967295u, 3, kMax},  // the product's three times pass 64 bits
        {4293443238u, 1432163965u, 3, kMax},  // would wrap around to 4,394 bytes
        {2147483648u, 2147483648u, 4, kMax},  // would wrap around to none
        {kMax, 2, 1, kMax},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(image_bytes(c.width, c.height, c.channels), c.bytes)
            << c.width << " x " << c.height << " x " << c.channels;
    }
    EXPECT_EQ(add_bytes(40, 2), 42u);
    EXPECT_EQ(add_bytes(kMax - 1, 1), kMax);
    EXPECT_EQ(add_bytes(kMax, 10), kMax);

    // A job that claims more than 64 bits can count runs alone, and nothing joins it.
    MemoryGate gate(100);
    std::atomic<bool> cancel{false};
    ASSERT_TRUE(gate.acquire(kMax, cancel));
    std::atomic<bool> started{false};
    std::thread waiting([&] {
        EXPECT_TRUE(gate.acquire(10, cancel));
        started = true;
        gate.release(10);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(started.load()) << "the sum must not wrap around to 9 bytes";
    gate.release(kMax);
    waiting.join();
    EXPECT_TRUE(started.load());
}

}  // namespace
}  // namespace tvq

#include "utils/memory_budget.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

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

}  // namespace
}  // namespace tvq

// The processor time of a process, by which korvane-batch tells a hung painting from a long one.
#include "batch/process_time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <unistd.h>

namespace Korvane::batch {
namespace {

TEST(ProcessorTicks, GrowWhileAThreadComputesAndNotWhileItSleeps)
{
    const long long start = processorTicks(::getpid());
    ASSERT_GE(start, 0);
    // Work in user mode alone, on another thread than the one that asks.
    std::thread busy([] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        volatile unsigned long long sum = 0;
        while (std::chrono::steady_clock::now() < end)
            for (int i = 0; i < 100000; ++i)
                sum = sum + static_cast<unsigned long long>(i);
    });
    busy.join();
    const long long afterWork = processorTicks(::getpid());
    EXPECT_GE(afterWork - start, 10) << "300 ms of work is about 30 ticks";

    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_LE(processorTicks(::getpid()) - afterWork, 5);
    EXPECT_EQ(processorTicks(-1), -1);
}

} // namespace
} // namespace Korvane::batch

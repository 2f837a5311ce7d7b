// The processor time of a process, by which korvane-batch tells a hung painting from a long one.
#include "batch/process_time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <time.h>
#include <unistd.h>

namespace Korvane::batch {
namespace {

TEST(ProcessorTicks, GrowWhileAThreadComputesAndNotWhileItSleeps)
{
    const long long start = processorTicks(::getpid());
    ASSERT_GE(start, 0);
    // 300 ms of work in user mode alone, on another thread than the one that asks, however
    // busy the machine is.
    std::thread busy([] {
        timespec begin{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &begin);
        volatile unsigned long long sum = 0;
        for (timespec now = begin; (now.tv_sec - begin.tv_sec) * 1000 + (now.tv_nsec - begin.tv_nsec) / 1000000 < 300;
             ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now))
            for (int i = 0; i < 100000; ++i)
                sum = sum + static_cast<unsigned long long>(i);
    });
    busy.join();
    const long long afterWork = processorTicks(::getpid());
    EXPECT_GE(afterWork - start, 20) << "300 ms of work is about 30 ticks";

    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_LE(processorTicks(::getpid()) - afterWork, 5);
    EXPECT_EQ(processorTicks(-1), -1);
}

} // namespace
} // namespace Korvane::batch

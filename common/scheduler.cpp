#include "common/scheduler.h"

#include "common/fatal_signals.h"

#include <tbb/global_control.h>
#include <tbb/task_scheduler_observer.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace Korvane {

namespace {

std::atomic<unsigned> requestedThreads{0};

// Every worker gets an alternate signal stack as it joins, as the program's own thread has,
// so that a stack overflow there still cleans up.
class SignalStackObserver : public tbb::task_scheduler_observer {
public:
    explicit SignalStackObserver(tbb::task_arena& arena) : tbb::task_scheduler_observer(arena)
    {
        observe(true);
    }
    ~SignalStackObserver() override { observe(false); }
    void on_scheduler_entry(bool worker) override
    {
        if (worker)
            useAlternateSignalStack();
    }
};

struct Scheduler {
    explicit Scheduler(unsigned threads)
        : budget(threads), limit(tbb::global_control::max_allowed_parallelism, threads),
          arena(static_cast<int>(threads)), observer(arena)
    {
        arena.initialize();
    }
    unsigned budget;
    // The workers of every arena, the library's implicit one included, stay within the budget.
    tbb::global_control limit;
    tbb::task_arena arena;
    SignalStackObserver observer;
};

// What a worker takes of the address space: its stack, and the memory arena that the C
// library reserves for a thread that allocates.
constexpr unsigned long long workerReserve = (4ull + 64ull) << 20;

// Under a limit on the address space, a worker that cannot be had ends the program inside
// the library: the workers are kept to half the room left, the rest for the data.
unsigned threadsTheAddressSpaceAllows() noexcept
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return ~0u;
    unsigned long long used = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        unsigned long long pages = 0;
        if (std::fscanf(statm, "%llu", &pages) == 1)
            used = pages * static_cast<unsigned long long>(::sysconf(_SC_PAGESIZE));
        std::fclose(statm);
    }
    const unsigned long long room = limit.rlim_cur > used ? (limit.rlim_cur - used) / 2 : 0;
    return 1 + static_cast<unsigned>(std::min<unsigned long long>(room / workerReserve, 1024));
}

std::once_flag created;
Scheduler* scheduler = nullptr;

} // namespace

unsigned cpusAvailable() noexcept
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0)
        return 1;
    const int count = CPU_COUNT(&set);
    return count > 0 ? static_cast<unsigned>(count) : 1u;
}

void limitThreads(unsigned threads) noexcept
{
    requestedThreads.store(threads);
}

namespace {

unsigned budgetNow() noexcept
{
    const unsigned cpus = cpusAvailable();
    const unsigned requested = requestedThreads.load();
    return std::min(requested == 0 || requested > cpus ? cpus : requested,
                    threadsTheAddressSpaceAllows());
}

Scheduler& theScheduler()
{
    // Never destroyed: workers may still leave the arena while the program's statics go.
    std::call_once(created, [] { scheduler = new Scheduler(budgetNow()); });
    return *scheduler;
}

} // namespace

unsigned threadBudget()
{
    return theScheduler().budget;
}

tbb::task_arena& runArena()
{
    return theScheduler().arena;
}

} // namespace Korvane

#include "common/scheduler.h"

#include "common/alternate_signal_stack.h"
#include "common/thread_limits.h"

#include <tbb/global_control.h>
#include <tbb/task_scheduler_observer.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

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

std::once_flag created;
Scheduler* scheduler = nullptr;

} // namespace

void limitThreads(unsigned threads) noexcept
{
    requestedThreads.store(threads);
}

namespace {

unsigned budgetNow() noexcept
{
    const unsigned cpus = cpusAvailable();
    const unsigned requested = requestedThreads.load();
    const unsigned workers = workersTheLimitsAllow();
    return std::min(requested == 0 || requested > cpus ? cpus : requested,
                    workers == ~0u ? workers : workers + 1);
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

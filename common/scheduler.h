#pragma once

#include "common/thread_limits.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_invoke.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace Korvane {

// Lowers the run's thread budget to `threads` (0: no limit below the CPUs available). Takes
// effect only before the first parallel work; later calls change nothing.
void limitThreads(unsigned threads) noexcept;

// The threads the run's parallel work uses at most, the calling thread among them: the CPUs
// available, or fewer as limitThreads() asks or a limit on the address space needs. Settled
// at the first parallel work.
unsigned threadBudget();

// The run's one arena: every piece of parallel work runs in it, so that the process never
// has more worker threads than its budget. Created on first use.
tbb::task_arena& runArena();

// body(i) for i in [0, count), shared among at most `threads` threads (0: the budget), the
// caller's among them; with threads == 1 all on the calling thread, in index order. The
// caller takes no unrelated work while it waits, so that one on the report's path is not
// held up by a long task of someone else's.
template <typename Body>
void parallelFor(std::size_t count, const Body& body, unsigned threads = 0)
{
    if (threads == 1 || count <= 1 || threadBudget() == 1) {
        for (std::size_t i = 0; i < count; ++i)
            body(i);
        return;
    }
    const auto share = [&] {
        tbb::this_task_arena::isolate([&] {
            tbb::parallel_for(tbb::blocked_range<std::size_t>(0, count, 1),
                              [&](const tbb::blocked_range<std::size_t>& r) {
                                  for (std::size_t i = r.begin(); i != r.end(); ++i)
                                      body(i);
                              });
        });
    };
    if (threads != 0 && threads < threadBudget()) {
        // Fewer threads than the budget, as a measurement asks for.
        tbb::task_arena fewer(static_cast<int>(threads));
        fewer.execute(share);
    } else {
        runArena().execute(share);
    }
}

// Runs the functions at the same time on the run's scheduler and returns when all have; an
// exception one throws is rethrown. Like parallelFor, the caller takes no unrelated work.
template <typename... Work>
void parallelInvoke(const Work&... work)
{
    if (threadBudget() == 1) {
        (work(), ...);
        return;
    }
    runArena().execute(
        [&] { tbb::this_task_arena::isolate([&] { tbb::parallel_invoke(work...); }); });
}

// Work started in the run's arena; its result, or what it threw, is taken by get(), which
// helps with the run's work while it waits. Where the budget leaves no thread beside the
// caller, the work runs in get().
template <typename T>
class Beside {
public:
    Beside() = default;
    template <typename Work>
    explicit Beside(Work work) : state_(std::make_unique<State>())
    {
        State& s = *state_;
        // The library calls its tasks as const: what the work holds is moved, never copied.
        auto held = std::make_shared<Work>(std::move(work));
        runArena().execute([&s, &held] {
            s.group.run([&s, held = std::move(held)] {
                if constexpr (std::is_void_v<T>)
                    (*held)();
                else
                    s.value.emplace((*held)());
            });
        });
    }
    Beside(Beside&& other) noexcept = default;
    Beside& operator=(Beside&& other) noexcept
    {
        finish();
        state_ = std::move(other.state_);
        return *this;
    }
    Beside(const Beside&) = delete;
    Beside& operator=(const Beside&) = delete;
    // Waits: what the work refers to must outlive it.
    ~Beside() { finish(); }

    bool valid() const noexcept { return state_ != nullptr; }

    // Only once.
    T get()
    {
        const std::unique_ptr<State> s = std::move(state_);
        runArena().execute([&s] { s->group.wait(); });
        if constexpr (!std::is_void_v<T>)
            return std::move(*s->value);
    }

private:
    struct State {
        tbb::task_group group;
        std::conditional_t<std::is_void_v<T>, char, std::optional<T>> value;
    };

    void finish() noexcept
    {
        if (!state_)
            return;
        try {
            runArena().execute([this] { state_->group.wait(); });
        } catch (...) {
            // nobody asked for the result
        }
        state_.reset();
    }

    std::unique_ptr<State> state_;
};

// Starts `work` beside the caller; see Beside.
template <typename Work>
Beside<std::invoke_result_t<Work&>> startBeside(Work work)
{
    return Beside<std::invoke_result_t<Work&>>(std::move(work));
}

} // namespace Korvane

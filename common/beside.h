#pragma once

#include "common/alternate_signal_stack.h"

#include <future>
#include <memory>
#include <system_error>
#include <type_traits>

namespace Korvane {

// Starts `work` on a thread of its own; where no thread can be had (the system's limit,
// exhausted memory), the work runs on the thread that asks for its result instead.
// What the work holds is moved, never copied: it may be large. The thread has an alternate
// signal stack, so that a stack overflow there (painting, under a small `ulimit -s`) cleans up.
template <typename Work>
std::future<std::invoke_result_t<Work&>> startBeside(Work work)
{
    auto held = std::make_shared<Work>(std::move(work));
    const auto run = [held] {
        useAlternateSignalStack();
        return (*held)();
    };
    try {
        return std::async(std::launch::async, run);
    } catch (const std::system_error&) {
        return std::async(std::launch::deferred, run);
    }
}

} // namespace Korvane

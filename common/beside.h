#pragma once

#include <future>
#include <system_error>
#include <type_traits>

namespace Korvane {

// Starts `work` on a thread of its own; where no thread can be had (the system's limit,
// exhausted memory), the work runs on the thread that asks for its result instead.
template <typename Work>
std::future<std::invoke_result_t<Work&>> startBeside(Work work)
{
    try {
        return std::async(std::launch::async, work);
    } catch (const std::system_error&) {
        return std::async(std::launch::deferred, std::move(work));
    }
}

} // namespace Korvane

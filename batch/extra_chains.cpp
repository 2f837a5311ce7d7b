#include "batch/extra_chains.h"

#include <algorithm>
#include <atomic>
#include <system_error>

namespace Korvane::batch {

ExtraChains::~ExtraChains()
{
    join();
}

void ExtraChains::start(const AnalysisResult& tuned, std::span<const double> observations,
                        int count)
{
    join();
    tuned_ = tuned;
    const auto runs = static_cast<std::size_t>(std::max(count, 0));
    chains_.assign(runs, {});
    errors_.assign(runs, nullptr);
    // No more threads than cores: each run holds its chains until it ends.
    const std::size_t threads =
        std::min<std::size_t>(runs, std::max(1u, std::thread::hardware_concurrency()));
    next_.store(0);
    observations_ = observations;
    for (std::size_t t = 0; t < threads; ++t) {
        try {
            workers_.emplace_back([this] { runRemaining(); });
        } catch (const std::system_error&) {
            break; // the threads that started, or finish(), take the rest
        }
    }
}

void ExtraChains::runRemaining() noexcept
{
    for (std::size_t i; (i = next_.fetch_add(1)) < chains_.size();) {
        try {
            const int jump = tuned_.start.stages + 1 + static_cast<int>(i);
            chains_[i] = runMainChain(tuned_, observations_, jump);
        } catch (...) {
            errors_[i] = std::current_exception();
        }
    }
}

std::vector<MainChain> ExtraChains::finish()
{
    join();
    runRemaining(); // runs that no thread could be started for
    for (const std::exception_ptr& error : errors_) {
        if (error)
            std::rethrow_exception(error);
    }
    errors_.clear();
    return std::move(chains_);
}

void ExtraChains::join() noexcept
{
    for (std::thread& worker : workers_)
        worker.join();
    workers_.clear();
}

} // namespace Korvane::batch

#include "batch/extra_chains.h"

#include <algorithm>
#include <atomic>
#include <memory>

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
    auto next = std::make_shared<std::atomic<std::size_t>>(0);
    for (std::size_t t = 0; t < threads; ++t) {
        workers_.emplace_back([this, next, observations, runs] {
            for (std::size_t i; (i = next->fetch_add(1)) < runs;) {
                try {
                    const int jump = tuned_.start.stages + 1 + static_cast<int>(i);
                    chains_[i] = runMainChain(tuned_, observations, jump);
                } catch (...) {
                    errors_[i] = std::current_exception();
                }
            }
        });
    }
}

std::vector<MainChain> ExtraChains::finish()
{
    join();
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

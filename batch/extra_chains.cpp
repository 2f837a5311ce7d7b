#include "batch/extra_chains.h"

#include "common/scheduler.h"

#include <algorithm>

namespace Korvane::batch {

ExtraChains::~ExtraChains()
{
    try {
        wait();
    } catch (...) {
        // nobody asked for the runs
    }
}

void ExtraChains::start(const AnalysisResult& tuned, std::span<const double> observations,
                        int count)
{
    wait();
    tuned_ = tuned;
    observations_ = observations;
    chains_.assign(static_cast<std::size_t>(std::max(count, 0)), {});
    // The scheduler runs no more of them at once than the budget has threads beside the
    // main run; each holds its chains until it ends.
    runArena().execute([this] {
        for (std::size_t i = 0; i < chains_.size(); ++i) {
            runs_.run([this, i] {
                const int jump = tuned_.start.stages + 1 + static_cast<int>(i);
                chains_[i] = runMainChain(tuned_, observations_, jump);
            });
        }
    });
}

std::vector<MainChain> ExtraChains::finish()
{
    wait();
    return std::move(chains_);
}

void ExtraChains::wait()
{
    runArena().execute([this] { runs_.wait(); });
}

} // namespace Korvane::batch

#pragma once

#include "analysis/analysis_run.h"

#include <tbb/task_group.h>

#include <span>
#include <vector>

namespace Korvane::batch {

// The further main runs of --chains: each from the tuned start and widths on its own
// jump-ahead substream after the analysis's main run, on the run's scheduler and without a
// progress display.
class ExtraChains {
public:
    ExtraChains() = default;
    // Waits for runs still going.
    ~ExtraChains();
    ExtraChains(const ExtraChains&) = delete;
    ExtraChains& operator=(const ExtraChains&) = delete;

    // Starts `count` runs on substreams start.stages + 1, + 2, ...; `observations` must
    // outlive them.
    void start(const AnalysisResult& tuned, std::span<const double> observations, int count);
    // Waits for the runs and hands them over in substream order; rethrows what a run threw.
    std::vector<MainChain> finish();

private:
    void wait();

    AnalysisResult tuned_;
    std::vector<MainChain> chains_;
    std::span<const double> observations_;
    tbb::task_group runs_;
};

} // namespace Korvane::batch

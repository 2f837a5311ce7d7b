#pragma once

#include "analysis/analysis_run.h"

#include <atomic>
#include <exception>
#include <span>
#include <thread>
#include <vector>

namespace Korvane::batch {

// The further main runs of --chains: each from the tuned start and widths on its own
// jump-ahead substream after the analysis's main run, on parallel threads and without a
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
    void join() noexcept;
    void runRemaining() noexcept;

    AnalysisResult tuned_;
    std::vector<MainChain> chains_;
    std::vector<std::exception_ptr> errors_;
    std::vector<std::thread> workers_;
    std::atomic<std::size_t> next_{0}; // the next run to take
    std::span<const double> observations_;
};

} // namespace Korvane::batch

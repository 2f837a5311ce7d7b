#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace Korvane::bench {

// The console table, and the real time of every benchmark kept so that ratios can follow it:
// the median when repetitions are asked for, else the one run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> realTime;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                realTime[name] = run.GetAdjustedRealTime();
            else if (run.run_type == Run::RT_Iteration && run.repetitions <= 1)
                realTime[name] = run.GetAdjustedRealTime();
        }
    }

    // Prints how many times faster `fast` ran than `slow`, when both ran.
    void printRatio(const std::string& slow, const std::string& fast, const char* what) const
    {
        const auto s = realTime.find(slow);
        const auto f = realTime.find(fast);
        if (s != realTime.end() && f != realTime.end())
            std::printf("%s: %.2f\n", what, s->second / f->second);
    }
};

// Runs the registered benchmarks with a RatioReporter and hands it to `ratios`.
template <typename Ratios>
int runWithRatios(int argc, char** argv, Ratios ratios)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    ratios(reporter);
    return 0;
}

} // namespace Korvane::bench

// The summary's answers to a reference value, a region and limits, and its predictive
// block, over the main run of the example file.
#include "summary/question_blocks.h"
#include "support/example_file_run.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Run {
    std::vector<double> mu;
    std::vector<double> sgm;
    std::vector<double> z;
};

const Run& run()
{
    static const Run r = [] {
        const Korvane::AnalysisResult a = Korvane::bench::analyseExampleFile().analysis;
        return Run{a.drawsMu, a.drawsSgm, Korvane::predictiveVariates(a.drawsMu.size())};
    }();
    return r;
}

// The variates, which korvane-batch draws while the sampler runs, and the block from them.
void BM_PredictiveVariates(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Korvane::predictiveVariates(100000));
}
BENCHMARK(BM_PredictiveVariates)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PredictiveBlock(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Korvane::predictiveSummary(run().mu, run().sgm, run().z));
}
BENCHMARK(BM_PredictiveBlock)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReferenceBlock(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Korvane::referenceSummary(run().mu, run().sgm, 52.0));
}
BENCHMARK(BM_ReferenceBlock)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LimitsBlock(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Korvane::limitsSummary(run().mu, run().sgm, {50.0, 55.0}));
}
BENCHMARK(BM_LimitsBlock)->Unit(benchmark::kMillisecond)->UseRealTime();

// All of them as korvane-batch works them out, beside each other.
void BM_AllAnswers(benchmark::State& state)
{
    const Korvane::PosteriorQuestions questions{52.0, Korvane::RopeRange{52.0, 52.5},
                                                Korvane::SpecificationLimits{50.0, 55.0}};
    for (auto _ : state)
        benchmark::DoNotOptimize(Korvane::answerQuestions(run().mu, run().sgm, questions, run().z));
}
BENCHMARK(BM_AllAnswers)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();

// The summary's diagnostics of one parameter over the main runs of the example file.
#include "common/posterior_store.h"
#include "summary/convergence_diagnostics.h"
#include "summary/posterior_summary.h"
#include "support/example_file_run.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// One vector of draws per run in mu, while sorted and mean describe the first run alone.
struct Runs {
    std::vector<std::vector<double>> mu; // the analysis's main run first
    std::vector<double> sorted;
    double mean = 0.0;
};

// Eight main runs of the example file, made once.
const Runs& runs()
{
    // The function-local static runs the analysis and the seven further chains on the first call;
    // every later call only returns the reference.
    static const Runs r = [] {
        const Korvane::bench::ExampleFileRun example = Korvane::bench::analyseExampleFile();
        const std::vector<double>& x = example.x;
        const Korvane::AnalysisResult& a = example.analysis;
        Runs made;
        made.mu.push_back(a.drawsMu);
        // j starts at 1 because mu[0] is already filled, so the further runs get stages + 1 to
        // stages + 7 and no two share that argument.
        for (int j = 1; j < 8; ++j)
            made.mu.push_back(Korvane::runMainChain(a, x, a.start.stages + j).mu);
        // A global, not a member of the result, so it can be read only after analyseExampleFile()
        // has run.
        made.sorted = cmmn::smpl_mu;
        made.mean = a.meanMu;
        return made;
    }();
    return r;
}

// The spans own nothing: they stay valid because runs() is static. k must not exceed the 8 runs
// held; 4 gives mu[0] to mu[3].
std::vector<std::span<const double>> firstChains(std::size_t k)
{
    return {runs().mu.begin(), runs().mu.begin() + static_cast<std::ptrdiff_t>(k)};
}

void BM_ConvergenceDiagnostics(benchmark::State& state)
{
    // Taken before the loop, so that the first call's sampling is not timed.
    const auto chains = firstChains(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(Korvane::convergenceDiagnostics(chains));
}
// The argument is the number of chains, and 8 is the largest that firstChains() can serve.
BENCHMARK(BM_ConvergenceDiagnostics)->Arg(1)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RankNormalisation(benchmark::State& state)
{
    const auto chains = firstChains(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(Korvane::rankNormalised(chains));
}
BENCHMARK(BM_RankNormalisation)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EffectiveSampleSize(benchmark::State& state)
{
    const auto chains = firstChains(static_cast<std::size_t>(state.range(0)));
    // Split outside the loop, so the time is that of effectiveSampleSize() alone.
    const auto halves = Korvane::splitInHalves(chains);
    for (auto _ : state)
        benchmark::DoNotOptimize(Korvane::effectiveSampleSize(halves));
}
BENCHMARK(BM_EffectiveSampleSize)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// Everything the summary says about mu, with one chain and with four.
void BM_ParameterSummary(benchmark::State& state)
{
    const auto chains = firstChains(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            Korvane::summariseDraws({runs().mu[0], runs().sorted, chains, runs().mean}));
}
BENCHMARK(BM_ParameterSummary)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();

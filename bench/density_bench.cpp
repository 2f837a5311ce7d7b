// The 1001-point density grid of one drawing over 100000 sorted posterior draws: the literal
// per-point smoother against the range-searching grid on one, on two and on all threads, and the
// speed-ups, printed at the end of the run. Two samples: a Metropolis chain, which repeats its
// value at every rejection as the analysis run's chains do, and independent normal draws,
// which never repeat.
#include "common/k_smoother.h"
#include "common/scheduler.h"
#include "graphs/density_grid.h"
#include "support/ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t sampleSize = 100000;
// Both samples have this mean and standard deviation, so they differ in their repeated values and
// not in the distribution they aim at.
constexpr double mean = 0.3, sd = 0.05;

enum class Sample { chain, independent };

std::vector<double> metropolisChain()
{
    // A proposal of 2.4 sd accepts about 44% of the moves, within the tuned band.
    std::mt19937_64 engine(20240601);
    std::normal_distribution<double> step(0.0, 2.4 * sd);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    // The normalising constant is left out, as it cancels in the difference taken below.
    auto logDensity = [](double x) { return -0.5 * ((x - mean) / sd) * ((x - mean) / sd); };
    std::vector<double> v(sampleSize);
    double x = mean;
    for (double& draw : v) {
        const double proposal = x + step(engine);
        // A move to a denser point is always accepted, since the logarithm of a number below 1 is
        // negative. From x = 0.3 a proposal of 0.35 lies one sd away, changes the log density by
        // -0.5 and is accepted with probability exp(-0.5), about 0.61.
        if (std::log(uniform(engine)) < logDensity(proposal) - logDensity(x))
            x = proposal;
        // Stored after a rejection too, which is what gives this sample its runs of equal values.
        draw = x;
    }
    return v;
}

std::vector<double> independentDraws()
{
    std::mt19937_64 engine(20240601);
    std::normal_distribution<double> normal(mean, sd);
    std::vector<double> v(sampleSize);
    for (double& x : v)
        x = normal(engine);
    return v;
}

const std::vector<double>& samples(Sample kind)
{
    // Each sample is made and sorted once, at the first call for either kind, and the returned
    // reference stays valid for later benchmarks. Sorting is required: the width and the grid take
    // the smallest and largest draw from the two ends.
    static const std::vector<double> chain = [] {
        auto v = metropolisChain();
        std::sort(v.begin(), v.end());
        return v;
    }();
    static const std::vector<double> independent = [] {
        auto v = independentDraws();
        std::sort(v.begin(), v.end());
        return v;
    }();
    return kind == Sample::chain ? chain : independent;
}

// A fiftieth of the sample's range: draws from 0.1 to 0.5 give 0.008. The sample must be sorted
// and not empty.
double defaultWidth(const std::vector<double>& s) { return (s.back() - s.front()) / 50.0; }

std::vector<double> literalGrid(const std::vector<double>& s, double h)
{
    // Both ends count, so i runs from 0 to 1000 and fills 1001 points.
    std::vector<double> D(1001);
    const double a = s.front();
    const double w = s.back() - a;
    for (int i = 0; i <= 1000; ++i)
        D[static_cast<std::size_t>(i)] =
            cmmn::k_smoother(Korvane::gridPoint(i, a, w), s, static_cast<int>(s.size()), h);
    return D;
}

void BM_LiteralLoop(benchmark::State& state, Sample kind)
{
    const auto& s = samples(kind);
    for (auto _ : state)
        benchmark::DoNotOptimize(literalGrid(s, defaultWidth(s)));
}

void BM_FastGrid(benchmark::State& state, Sample kind, unsigned threads)
{
    const auto& s = samples(kind);
    // The two grids must agree exactly, not just within a tolerance, before the fast one is timed.
    // The check runs ahead of the loop, so its slow literal pass does not enter the measurement.
    if (Korvane::densityGrid(s, defaultWidth(s), threads) != literalGrid(s, defaultWidth(s))) {
        state.SkipWithError("the fast grid differs from the literal loop");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(Korvane::densityGrid(s, defaultWidth(s), threads));
}

// The second argument becomes part of the benchmark's name and UseRealTime adds "/real_time",
// giving "BM_LiteralLoop/chain/real_time". main() builds the same names to find the results, so a
// renamed case must be changed there as well.
BENCHMARK_CAPTURE(BM_LiteralLoop, chain, Sample::chain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_FastGrid, chain_1thread, Sample::chain, 1u)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_FastGrid, chain_2threads, Sample::chain, 2u)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_FastGrid, chain_allcores, Sample::chain, 0u)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_LiteralLoop, independent, Sample::independent)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_FastGrid, independent_1thread, Sample::independent, 1u)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_FastGrid, independent_2threads, Sample::independent, 2u)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_FastGrid, independent_allcores, Sample::independent, 0u)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return Korvane::bench::runWithRatios(argc, argv, [](const Korvane::bench::RatioReporter& r) {
        std::printf("allcores: %u threads, the CPUs available\n", Korvane::threadBudget());
        // Two samples with three thread settings each give six ratios, all measured against the
        // literal loop on the same sample.
        for (const std::string sample : {"chain", "independent"}) {
            for (const std::string threads : {"1thread", "2threads", "allcores"}) {
                const std::string what = sample + " sample, " + threads +
                                         ": times faster than the literal loop";
                r.printRatio("BM_LiteralLoop/" + sample + "/real_time",
                             "BM_FastGrid/" + sample + "_" + threads + "/real_time", what.c_str());
            }
        }
    });
}

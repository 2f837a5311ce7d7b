// The main run's sampler on the example file against a plain loop over the same MRG32k3a
// generator with the same arithmetic: its state and the chain's current point in local
// variables, nothing else. The ratio says what the sampler's structure costs.
#include "sampler/mcmc.h"
#include "support/example_file_run.h"
#include "support/ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using Korvane::bench::ExampleFileRun;

const ExampleFileRun& exampleRun()
{
    static const ExampleFileRun run = Korvane::bench::analyseExampleFile();
    return run;
}

const double* samplerData(const ExampleFileRun& run)
{
    // The pointer refers into `run`, which must outlive it. Callers take the count from run.x, so
    // a non-empty samplerObservations must hold at least that many values.
    return run.analysis.samplerObservations.empty() ? run.x.data()
                                                    : run.analysis.samplerObservations.data();
}

struct Chains {
    std::vector<double> mu;
    std::vector<double> sgm;
};

Chains sampler(const ExampleFileRun& run)
{
    const Korvane::TunedStart& s = run.analysis.start;
    Korvane::MCMC chain;
    chain.Init(0, static_cast<int>(run.x.size()), samplerData(run), Korvane::mainRunIterations,
               s.mean, s.sd, s.widthMu, s.widthSgm);
    chain.do_mcmc();
    return {std::move(chain.mean), std::move(chain.sd)};
}

// MRG32k3a from the generator's seed, as written in its description.
class PlainMrg32k3a {
public:
    // Each state value stays below its modulus, so the products stay near 6e15 and fit 64 bits.
    // From the initial state p1 is 1996432 and p2 is 4292627759; their difference plus m1 is
    // 4335760, which gives about 0.00101.
    double uni() noexcept
    {
        constexpr std::int64_t m1 = 4294967087;
        constexpr std::int64_t m2 = 4294944443;
        std::int64_t p1 = (1403580 * s11 - 810728 * s10) % m1;
        // In C++ the remainder takes the dividend's sign, so a negative one is lifted into the
        // range 0 to m1 - 1.
        if (p1 < 0) p1 += m1;
        s10 = s11;
        s11 = s12;
        s12 = p1;
        std::int64_t p2 = (527612 * s22 - 1370589 * s20) % m2;
        if (p2 < 0) p2 += m2;
        s20 = s21;
        s21 = s22;
        s22 = p2;
        std::int64_t z = (p1 - p2) % m1;
        if (z < 0) z += m1;
        // A z of 0 becomes m1 / (m1 + 1), so the result lies strictly between 0 and 1.
        return z > 0 ? static_cast<double>(z) * (1.0 / 4294967088.0) : 4294967087.0 / 4294967088.0;
    }
    double normal() noexcept
    {
        for (;;) {
            const double x = uni() * 2.0 - 1.0;
            const double y = uni() * 2.0 - 1.0;
            const double q = y * y + x * x;
            // Polar method: only points inside the unit circle count, and the centre is refused
            // because log(0) and the division by q would fail. The second variate a point could
            // give is dropped, so a call uses at least two uniforms.
            if (q >= 1.0 || q <= 0.0) continue;
            return std::sqrt((std::log(q) * -2.0) / q) * x;
        }
    }

private:
    // The oldest value first.
    std::int64_t s10 = 1, s11 = 2, s12 = 3;
    std::int64_t s20 = 4, s21 = 5, s22 = 6;
};

double acceptance(double v) noexcept
{
    // Turns a log ratio into a probability; capping at 1 also keeps exp from overflowing.
    return v > 0.0 ? 1.0 : std::exp(v);
}

Chains plainLoop(const ExampleFileRun& run)
{
    const Korvane::TunedStart& s = run.analysis.start;
    const double* x = samplerData(run);
    const int n = static_cast<int>(run.x.size());
    double sumX = 0.0;
    double ssumX = 0.0;
    // The likelihood needs the data only through n, the sum and the sum of squares, so an
    // iteration's cost does not grow with n.
    for (int k = 0; k < n; ++k) {
        sumX = sumX + x[k];
        ssumX = ssumX + x[k] * x[k];
    }
    const double dn = static_cast<double>(n);
    Chains c{std::vector<double>(Korvane::mainRunIterations + 1),
             std::vector<double>(Korvane::mainRunIterations + 1)};
    PlainMrg32k3a g;
    double mu = s.mean;
    double sgm = s.sd;
    c.mu[0] = mu;
    c.sgm[0] = sgm;
    for (int i = 1; i <= Korvane::mainRunIterations; ++i) {
        const double muNew = g.normal() * s.widthMu + mu;
        // The log-likelihood ratio for mu, with the sum of squares cancelled out. For n = 4, sumX
        // = 8, sgm = 1 and a step from 1 to 2 it is (12 - 16) / -2 = 2, so the step is taken.
        // Regrouping the terms can change the rounding and so break the exact comparison in
        // BM_MainRun.
        const double r = (dn * (muNew * muNew - mu * mu) - (sumX * 2.0) * (muNew - mu)) /
                         ((sgm * sgm) * -2.0);
        const double p = acceptance(r);
        if (g.uni() < p)
            mu = muNew;
        const double sgmNew = g.normal() * s.widthSgm + sgm;
        // A proposal of zero or less keeps q at -1, which no uniform is below, so it is refused.
        // The uniform is drawn all the same, which keeps the random sequence in step.
        double q = -1.0;
        if (sgmNew > 0.0)
            q = acceptance(std::log(sgm / sgmNew) * dn +
                           ((ssumX - (mu * 2.0) * sumX) + (mu * mu) * dn) *
                               ((1.0 / (sgm * sgm) - 1.0 / (sgmNew * sgmNew)) * 0.5));
        if (g.uni() < q)
            sgm = sgmNew;
        c.mu[static_cast<std::size_t>(i)] = mu;
        c.sgm[static_cast<std::size_t>(i)] = sgm;
    }
    return c;
}

template <Chains (*Run)(const ExampleFileRun&)>
void BM_MainRun(benchmark::State& state)
{
    const ExampleFileRun& run = exampleRun();
    // Both must draw the very same chains, or the comparison means nothing.
    const Chains a = sampler(run);
    const Chains b = plainLoop(run);
    // The comparison is exact, with no tolerance, and runs before the timed loop, so it adds
    // nothing to the measured time.
    if (a.mu != b.mu || a.sgm != b.sgm) {
        state.SkipWithError("the plain loop does not draw the sampler's chains");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(Run(run));
}
BENCHMARK_TEMPLATE(BM_MainRun, sampler)->Name("BM_Sampler")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_MainRun, plainLoop)->Name("BM_PlainLoop")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return Korvane::bench::runWithRatios(argc, argv, [](const Korvane::bench::RatioReporter& r) {
        // A benchmark skipped with an error leaves no time in the reporter, so differing chains
        // print no ratio.
        r.printRatio("BM_Sampler/real_time", "BM_PlainLoop/real_time",
                     "the sampler's time in plain loops (goal: at most 1.15)");
    });
}

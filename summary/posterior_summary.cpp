/*
 * Turns the draws of one parameter into estimates, intervals and Monte Carlo errors, and blanks
 * the moments that the exact posterior shows to be meaningless. The one-argument summariseDraws
 * works out the diagnostics of all chains beside the two-argument one, whose estimates and errors
 * come from the first chain. addExactSummary has to follow either of them, since it overwrites
 * moments they have set.
 */
#include "summary/posterior_summary.h"

#include "analysis/analysis_run.h"
#include "summary/monte_carlo_error.h"
#include "common/scheduler.h"
#include "summary/centred_moments.h"

#include <limits>

namespace Korvane {

Interval highestDensityInterval95(std::span<const double> sorted)
{
    if (sorted.empty())
        return {};
    // floor(0.95 N) + 1 draws, as ArviZ and coda take them; in integers, since 0.95 has no
    // exact double.
    const std::size_t k = hdiSpan(sorted.size());
    std::size_t best = 0;
    // With N = 100, k is 95 and i stops at 4, so five intervals of 96 draws compete. With N = 1, k
    // is 0 and the single draw is both ends.
    for (std::size_t i = 1; i + k < sorted.size(); ++i) {
        if (sorted[i + k] - sorted[i] < sorted[best + k] - sorted[best])
            best = i;
    }
    return {sorted[best], sorted[best + k]};
}

void addExactSummary(ParameterSummary& p, const ExactSummary& exact, std::size_t n)
{
    constexpr double none = std::numeric_limits<double>::quiet_NaN();
    p.exact = exact;
    if (!exact.mean)
        p.mean = none;
    if (!exact.sd) {
        p.sd = none;
        p.mcseMean = none;
    }
    // A t has a fourth moment only above 4 degrees of freedom: n = 6 gives 4, n = 7 gives 5.
    if (n < 7)
        p.mcseSd = none;
}

ParameterSummary summariseDraws(const ParameterDraws& draws)
{
    // The diagnostics of all chains beside the errors of the first.
    ConvergenceDiagnostics convergence;
    ParameterSummary s;
    parallelInvoke([&] { convergence = convergenceDiagnostics(draws.chains); },
                   [&] { s = summariseDraws(draws, ConvergenceDiagnostics{}); });
    // Set after both tasks, because the second assigns the whole of s, empty diagnostics included.
    s.convergence = convergence;
    return s;
}

ParameterSummary summariseDraws(const ParameterDraws& draws, ConvergenceDiagnostics convergence)
{
    ParameterSummary s;
    const std::span<const double> sorted = draws.sorted;
    s.mean = draws.reportMean;
    s.sd = centredSd(draws.firstChain);
    s.q1 = reportQuantile(sorted, 0.25);
    s.median = reportQuantile(sorted, 0.5);
    s.q3 = reportQuantile(sorted, 0.75);
    s.ci95 = {reportQuantile(sorted, 0.025), reportQuantile(sorted, 0.975)};
    s.hdi95 = highestDensityInterval95(sorted);
    s.mcseMean = mcseMean(draws.firstChain);
    s.mcseSd = mcseSd(draws.firstChain);
    // The quantile errors take the estimates from s, so the quantiles must be set first.
    s.mcseMedian = mcseQuantile(draws.firstChain, sorted, 0.5, s.median);
    s.mcseCi95 = {mcseQuantile(draws.firstChain, sorted, 0.025, s.ci95.lower),
                  mcseQuantile(draws.firstChain, sorted, 0.975, s.ci95.upper)};
    s.convergence = convergence;
    return s;
}

} // namespace Korvane

#include "summary/monte_carlo_error.h"

#include "summary/centred_moments.h"
#include "summary/convergence_diagnostics.h"

#include <boost/math/distributions/beta.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace Korvane {

namespace {

// One standard deviation of a normal distribution on either side of its centre.
constexpr double belowOneSd = 0.1586552539314570;
constexpr double aboveOneSd = 0.8413447460685430;

// The split ESS; where one half is constant but the chain is not (a rare event in one half
// alone), the ESS of the whole chain, so that draws that vary never go without an error.
double splitEssOfOneChain(std::span<const double> draws)
{
    const std::span<const double> chain[] = {draws};
    const double split = effectiveSampleSize(splitInHalves(chain));
    return std::isnan(split) ? effectiveSampleSize(chain) : split;
}

} // namespace

double mcseMean(std::span<const double> draws)
{
    return centredSd(draws) / std::sqrt(splitEssOfOneChain(draws));
}

double mcseSd(std::span<const double> draws)
{
    if (draws.size() < 2)
        return std::numeric_limits<double>::quiet_NaN();
    const Centre c = centreOf(draws);
    std::vector<double> squares(draws.size());
    for (std::size_t i = 0; i < draws.size(); ++i) {
        const double d = c.deviation(draws[i]);
        squares[i] = d * d;
    }
    const double n = static_cast<double>(draws.size());
    const double scaledSd = std::sqrt(centredMean(squares) * n / (n - 1.0));
    return c.unscaled(mcseMean(squares) / (2.0 * scaledSd));
}

double mcseQuantile(std::span<const double> draws, std::span<const double> sorted, double p,
                           double estimate)
{
    return mcseQuantile(draws, [sorted](std::size_t rank) { return sorted[rank]; }, p, estimate);
}

double mcseQuantile(std::span<const double> draws, const std::function<double(std::size_t)>& ranked, double p,
                    double estimate)
{
    const std::span<const double> chain[] = {draws};
    const double ess = splitEssOfOneChain(indicatorAtMost(chain, estimate));
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    if (!std::isfinite(ess) || draws.empty())
        return nan;
    const boost::math::beta_distribution<double> rank(ess * p + 1.0, ess * (1.0 - p) + 1.0);
    const double s = static_cast<double>(draws.size());
    // Ranks from 1, clamped to the sample: floor for the lower end, ceil for the upper.
    const double lowRank = std::max(std::floor(boost::math::quantile(rank, belowOneSd) * s), 1.0);
    const double highRank = std::min(std::ceil(boost::math::quantile(rank, aboveOneSd) * s), s);
    const double lower = ranked(static_cast<std::size_t>(lowRank) - 1);
    const double upper = ranked(static_cast<std::size_t>(highRank) - 1);
    if (upper > lower)
        return (upper - lower) / 2.0;
    // Both ends on one value, as draws on a coarse grid of doubles far from 0 are: the error
    // is below the draws' resolution there, half the distance to the nearest other value.
    double gap = INFINITY;
    for (double v : draws) {
        if (v != lower)
            gap = std::min(gap, std::fabs(v - lower));
    }
    return std::isfinite(gap) ? gap / 2.0 : 0.0;
}

} // namespace Korvane

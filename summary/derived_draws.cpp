#include "summary/derived_draws.h"

#include "summary/centred_moments.h"
#include "summary/monte_carlo_error.h"

#include <algorithm>
#include <limits>

namespace Korvane {

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

std::size_t positionOf(std::size_t n, double p)
{
    return static_cast<std::size_t>(static_cast<double>(n) * p);
}

} // namespace

DerivedSummary summariseDerived(std::vector<double>& values)
{
    if (values.empty())
        return {nan, nan, nan, nan, {nan, nan}};
    DerivedSummary s;
    s.mean = centredMean(values);
    // The median first, then each half on its own: each selection leaves what lies below
    // its position below it, so the next one looks only at one side.
    const std::size_t n = values.size();
    const auto select = [&values](std::size_t from, std::size_t at, std::size_t to) {
        const auto begin = values.begin();
        if (at >= from && at < to)
            std::nth_element(begin + static_cast<std::ptrdiff_t>(from), begin + static_cast<std::ptrdiff_t>(at),
                             begin + static_cast<std::ptrdiff_t>(to));
        return values[at];
    };
    const std::size_t median = positionOf(n, 0.5), q1 = positionOf(n, 0.25), q3 = positionOf(n, 0.75);
    const std::size_t low = positionOf(n, 0.025), high = positionOf(n, 0.975);
    s.median = select(0, median, n);
    s.q1 = select(0, q1, median);
    s.ci95.lower = select(0, low, q1);
    s.q3 = select(median + 1, q3, n);
    s.ci95.upper = select(q3 + 1, high, n);
    return s;
}

double mcseOfIndicator(const std::vector<double>& indicator)
{
    return mcseMean(indicator);
}

} // namespace Korvane

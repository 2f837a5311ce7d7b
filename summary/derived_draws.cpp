#include "summary/derived_draws.h"

#include "summary/centred_moments.h"
#include "summary/monte_carlo_error.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace Korvane {

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Truncation keeps the position below n for p < 1: ten values give positions 0, 2, 5, 7 and 9 for
// the five shares.
std::size_t positionOf(std::size_t n, double p)
{
    return static_cast<std::size_t>(static_cast<double>(n) * p);
}

} // namespace

double PartialOrder::at(std::size_t i)
{
    if (placed_.contains(i))
        return values_[i];
    // The stretch between the nearest placed ranks on either side.
    const auto next = placed_.upper_bound(i);
    const std::size_t to = next == placed_.end() ? values_.size() : *next;
    const std::size_t from = next == placed_.begin() ? 0 : *std::prev(next) + 1;
    const auto begin = values_.begin();
    std::nth_element(begin + static_cast<std::ptrdiff_t>(from), begin + static_cast<std::ptrdiff_t>(i),
                     begin + static_cast<std::ptrdiff_t>(to));
    placed_.insert(i);
    return values_[i];
}

DerivedSummary summariseDerived(PartialOrder& values, std::size_t n)
{
    if (n == 0)
        return {nan, nan, nan, nan, {nan, nan}};
    DerivedSummary s;
    // The median first, then each half on its own: each selection leaves what lies below
    // its position below it, so the next one looks only at one side.
    s.median = values.at(positionOf(n, 0.5));
    s.q1 = values.at(positionOf(n, 0.25));
    s.ci95.lower = values.at(positionOf(n, 0.025));
    s.q3 = values.at(positionOf(n, 0.75));
    s.ci95.upper = values.at(positionOf(n, 0.975));
    return s;
}

DerivedWithErrors summariseWithErrors(std::span<const double> inOrder)
{
    DerivedWithErrors d;
    if (inOrder.empty()) {
        d.summary = {nan, nan, nan, nan, {nan, nan}};
        return d;
    }
    // The quantiles' errors need the order statistics near them, not a sort.
    std::vector<double> ordered(inOrder.begin(), inOrder.end());
    PartialOrder order(ordered);
    d.summary = summariseDerived(order, ordered.size());
    d.summary.mean = centredMean(inOrder);
    d.errors.mean = mcseMean(inOrder);
    const auto ranked = [&order](std::size_t i) { return order.at(i); };
    d.errors.median = mcseQuantile(inOrder, ranked, 0.5, d.summary.median);
    d.errors.ci95 = {mcseQuantile(inOrder, ranked, 0.025, d.summary.ci95.lower),
                     mcseQuantile(inOrder, ranked, 0.975, d.summary.ci95.upper)};
    return d;
}

// The order of the indicator matters here, so it has to be built from draws that summariseDerived
// has not reordered.
double mcseOfIndicator(const std::vector<double>& indicator)
{
    return mcseMean(indicator);
}

} // namespace Korvane

#pragma once

#include "summary/posterior_summary.h"

#include <limits>
#include <set>
#include <span>
#include <vector>

namespace Korvane {

// A quantity worked out draw by draw from the first main run: its mean and the values at
// the report's positions trunc(N p) of the sorted draws (25000, 50000, 75000, 2500, 97500
// of 100000).
struct DerivedSummary {
    double mean = 0.0;
    double q1 = 0.0;
    double median = 0.0;
    double q3 = 0.0;
    Interval ci95;
};

// Values put in order only where asked: each order statistic is selected within the stretch
// between those in place already, which costs a fraction of a sort.
class PartialOrder {
public:
    explicit PartialOrder(std::vector<double>& values) : values_(values) {}
    // The value of 0-based rank i.
    double at(std::size_t i);

private:
    std::vector<double>& values_;
    std::set<std::size_t> placed_;
};

// Through a PartialOrder of n values, which may then be asked for further ranks: only the
// five positions are put in place, which costs a fraction of a sort. All but the mean,
// which the caller takes in iteration order; NaN throughout for no values.
DerivedSummary summariseDerived(PartialOrder& values, std::size_t n);
// The Monte Carlo standard errors of a derived quantity's mean, median and ci95, as a
// parameter's; NaN where the quantity never changes.
struct DerivedErrors {
    double mean = std::numeric_limits<double>::quiet_NaN();
    double median = std::numeric_limits<double>::quiet_NaN();
    Interval ci95{std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()};
};

// A derived quantity and its errors, from its values in iteration order.
struct DerivedWithErrors {
    DerivedSummary summary;
    DerivedErrors errors;
};
DerivedWithErrors summariseWithErrors(std::span<const double> inOrder);


// The share of `values` for which `test` holds.
template <typename Test>
double shareOf(std::span<const double> values, Test test)
{
    std::size_t count = 0;
    for (double v : values)
        count += test(v) ? 1 : 0;
    return static_cast<double>(count) / static_cast<double>(values.size());
}

// The Monte Carlo standard error of the share of draws (in iteration order) for which
// `test` holds, from the effective sample size of its indicator.
template <typename Test>
double mcseOfShare(std::span<const double> draws, Test test);

double mcseOfIndicator(const std::vector<double>& indicator);

template <typename Test>
double mcseOfShare(std::span<const double> draws, Test test)
{
    std::vector<double> indicator(draws.size());
    for (std::size_t i = 0; i < draws.size(); ++i)
        indicator[i] = test(draws[i]) ? 1.0 : 0.0;
    return mcseOfIndicator(indicator);
}

} // namespace Korvane

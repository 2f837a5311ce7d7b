#pragma once

#include <span>

namespace Korvane {

// Sums and means of values that may lie far from 0 compared with their spread: taken
// relative to the first value, whose offset would otherwise swamp the sums, and corrected by
// a second pass over the deviations. The report keeps its own, plainer arithmetic.

// Neumaier's compensated sum: the rounding error of every addition is kept aside.
class CompensatedSum {
public:
    void add(double v) noexcept;
    double value() const noexcept { return sum_ + compensation_; }

private:
    double sum_ = 0.0;
    double compensation_ = 0.0;
};

struct CentredMoments {
    double mean = 0.0;
    double squares = 0.0; // sum of (x - mean)^2
};

// With compensated sums: the mean to about an ulp of the spread, the squares to a few ulps.
// NaN for no values.
CentredMoments centredMoments(std::span<const double> x) noexcept;

// The mean by the same two passes with plain sums in four lanes, which vectorise: for the
// many long chains of the Monte Carlo summary, where the spread's last digits do not matter.
double centredMean(std::span<const double> x) noexcept;

// The standard deviation (divisor n - 1) about centredMean, likewise; NaN for fewer than two
// values.
double centredSd(std::span<const double> x) noexcept;

} // namespace Korvane

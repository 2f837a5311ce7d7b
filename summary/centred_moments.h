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
    // What the double `mean` leaves of the exact mean: mean + meanLow is the mean to far
    // more digits, for differences taken from it.
    double meanLow = 0.0;
    double squares = 0.0; // sum of (x - mean)^2
};

// With compensated sums: the mean to about an ulp of the spread, the squares to a few ulps.
// NaN for no values.
CentredMoments centredMoments(std::span<const double> x) noexcept;

// The centre of values and the scale of their deviations, so that the deviations keep
// their digits at any offset and neither overflow nor underflow at any spread: the mean is
// hi + lo (a double-double) of the values scaled by `pre`, and the deviations are scaled by
// `post` to about 1. Both scales are powers of 2, which scale exactly.
struct Centre {
    double hi = 0.0;
    double lo = 0.0;
    double pre = 1.0;  // 2^-8 for values from 2^1000 up, whose differences could overflow
    double post = 1.0; // brings the largest deviation to [1, 2)
    double largest = 0.0; // the largest |deviation| before `post`

    double deviation(double v) const noexcept { return (v * pre - hi) * post - lo * post; }
    double mean() const noexcept { return (hi + lo) / pre; }
    // A value of the scaled deviations' units back in the values' own.
    double unscaled(double v) const noexcept { return v / post / pre; }
};

// By two passes with plain sums in four lanes, which vectorise, and a third for the largest
// deviation. `pre` 0 chooses it from the values; several chains given one `pre` share it.
// NaN for no values.
Centre centreOf(std::span<const double> x, double pre = 0.0) noexcept;

// The `pre` that centreOf would choose for all of the chains' values.
double preScaleFor(std::span<const double> x) noexcept;

// `post` of a centre set to `post`, so that the deviations of several chains share units.
Centre withPostScale(Centre c, double post) noexcept;

// The mean by centreOf, rounded to a double.
double centredMean(std::span<const double> x) noexcept;

// The standard deviation (divisor n - 1) about centreOf, from the scaled deviations with the
// residual of the mean taken off (the corrected two-pass formula); NaN for fewer than two
// values.
double centredSd(std::span<const double> x) noexcept;

} // namespace Korvane

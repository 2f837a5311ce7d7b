#include "summary/centred_moments.h"

#include <cmath>
#include <limits>

namespace Korvane {

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// Values from 2^1000 up could overflow in their differences or sums: they are scaled by
// 2^-8 first, which is exact there, and the results scaled back.
double scaleFor(std::span<const double> x) noexcept
{
    // Comparisons rather than fmax, so that the loop vectorises; a NaN is passed over, and
    // gives a NaN mean later anyway.
    double largest = 0.0;
    for (double v : x)
        largest = std::fabs(v) > largest ? std::fabs(v) : largest;
    return std::isfinite(largest) && largest >= 0x1p1000 ? 0x1p-8 : 1.0;
}

// sum of (x[i] pre - origin) in four partial sums.
double sumFrom(std::span<const double> x, double pre, double origin) noexcept
{
    double acc[4] = {0.0, 0.0, 0.0, 0.0};
    std::size_t i = 0;
    for (; i + 4 <= x.size(); i += 4) {
        for (std::size_t k = 0; k < 4; ++k)
            acc[k] += x[i + k] * pre - origin;
    }
    for (; i < x.size(); ++i)
        acc[0] += x[i] * pre - origin;
    return (acc[0] + acc[1]) + (acc[2] + acc[3]);
}

// 2^-e for the exponent e of `largest`, so that it scales to [1, 2); 1 where there is no
// such power.
double powerBelow(double largest) noexcept
{
    if (!(largest > 0.0) || !std::isfinite(largest))
        return 1.0;
    return std::ldexp(1.0, -std::ilogb(largest));
}

} // namespace

void CompensatedSum::add(double v) noexcept
{
    const double t = sum_ + v;
    compensation_ += std::fabs(sum_) >= std::fabs(v) ? (sum_ - t) + v : (v - t) + sum_;
    sum_ = t;
}

CentredMoments centredMoments(std::span<const double> x) noexcept
{
    if (x.empty())
        return {notANumber, notANumber, notANumber};
    const double scale = scaleFor(x);
    const double n = static_cast<double>(x.size());
    const double origin = x[0] * scale;
    CompensatedSum offsets;
    for (double v : x)
        offsets.add(v * scale - origin);
    double mean = origin + offsets.value() / n;
    // The deviations from that mean sum to 0 up to its rounding: their mean corrects it.
    CompensatedSum deviations;
    for (double v : x)
        deviations.add(v * scale - mean);
    mean += deviations.value() / n;
    CompensatedSum residuals;
    CompensatedSum squares;
    for (double v : x) {
        const double d = v * scale - mean;
        residuals.add(d);
        squares.add(d * d);
    }
    // The corrected two-pass formula: what is left of the mean's rounding comes off.
    const double r = residuals.value();
    const double s = std::fmax(squares.value() - r * r / n, 0.0);
    return {mean / scale, r / n / scale, s / scale / scale};
}

double preScaleFor(std::span<const double> x) noexcept
{
    return scaleFor(x);
}

Centre centreOf(std::span<const double> x, double pre) noexcept
{
    if (x.empty())
        return {notANumber, notANumber, 1.0, 1.0, notANumber};
    Centre c;
    c.pre = pre > 0.0 ? pre : scaleFor(x);
    const double n = static_cast<double>(x.size());
    const double origin = x[0] * c.pre;
    const double first = origin + sumFrom(x, c.pre, origin) / n;
    const double correction = sumFrom(x, c.pre, first) / n;
    // Two-sum: hi + lo is first + correction exactly.
    c.hi = first + correction;
    const double back = c.hi - first;
    c.lo = (first - (c.hi - back)) + (correction - back);
    double low = x[0], high = x[0];
    for (double v : x) {
        low = v < low ? v : low;
        high = v > high ? v : high;
    }
    c.largest = std::fmax(high * c.pre - c.hi, c.hi - low * c.pre);
    c.post = powerBelow(c.largest);
    return c;
}

Centre withPostScale(Centre c, double post) noexcept
{
    c.post = post;
    return c;
}

double centredMean(std::span<const double> x) noexcept
{
    return x.empty() ? notANumber : centreOf(x).mean();
}

double centredSd(std::span<const double> x) noexcept
{
    if (x.size() < 2)
        return notANumber;
    const Centre c = centreOf(x);
    double squares[4] = {0.0, 0.0, 0.0, 0.0};
    double sums[4] = {0.0, 0.0, 0.0, 0.0};
    std::size_t i = 0;
    for (; i + 4 <= x.size(); i += 4) {
        for (std::size_t k = 0; k < 4; ++k) {
            const double d = c.deviation(x[i + k]);
            sums[k] += d;
            squares[k] += d * d;
        }
    }
    for (; i < x.size(); ++i) {
        const double d = c.deviation(x[i]);
        sums[0] += d;
        squares[0] += d * d;
    }
    const double n = static_cast<double>(x.size());
    const double r = (sums[0] + sums[1]) + (sums[2] + sums[3]);
    const double s = std::fmax(((squares[0] + squares[1]) + (squares[2] + squares[3])) - r * r / n, 0.0);
    return c.unscaled(std::sqrt(s / (n - 1.0)));
}

} // namespace Korvane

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

// sum of (x[i] - origin) in four partial sums.
double sumFrom(std::span<const double> x, double origin) noexcept
{
    double acc[4] = {0.0, 0.0, 0.0, 0.0};
    std::size_t i = 0;
    for (; i + 4 <= x.size(); i += 4) {
        for (std::size_t k = 0; k < 4; ++k)
            acc[k] += x[i + k] - origin;
    }
    for (; i < x.size(); ++i)
        acc[0] += x[i] - origin;
    return (acc[0] + acc[1]) + (acc[2] + acc[3]);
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
        return {notANumber, notANumber};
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
    return {mean / scale, s / scale / scale};
}

double centredSd(std::span<const double> x) noexcept
{
    if (x.size() < 2)
        return notANumber;
    if (scaleFor(x) != 1.0)
        return std::sqrt(centredMoments(x).squares / static_cast<double>(x.size() - 1));
    const double mean = centredMean(x);
    double acc[4] = {0.0, 0.0, 0.0, 0.0};
    std::size_t i = 0;
    for (; i + 4 <= x.size(); i += 4) {
        for (std::size_t k = 0; k < 4; ++k)
            acc[k] += (x[i + k] - mean) * (x[i + k] - mean);
    }
    for (; i < x.size(); ++i)
        acc[0] += (x[i] - mean) * (x[i] - mean);
    const double squares = (acc[0] + acc[1]) + (acc[2] + acc[3]);
    return std::sqrt(squares / static_cast<double>(x.size() - 1));
}

double centredMean(std::span<const double> x) noexcept
{
    if (x.empty())
        return notANumber;
    const double scale = scaleFor(x);
    const double n = static_cast<double>(x.size());
    if (scale != 1.0)
        return centredMoments(x).mean;
    const double first = x[0] + sumFrom(x, x[0]) / n;
    return first + sumFrom(x, first) / n;
}

} // namespace Korvane

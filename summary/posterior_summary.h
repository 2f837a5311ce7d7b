#pragma once

#include "summary/convergence_diagnostics.h"

#include <cstddef>
#include <optional>
#include <span>

namespace Korvane {

struct Interval {
    double lower = 0.0;
    double upper = 0.0;
};

// The closed-form posterior of one parameter; moments that do not exist are empty.
struct ExactSummary {
    std::optional<double> mean;
    std::optional<double> sd;
    double q1 = 0.0;
    double median = 0.0;
    double q3 = 0.0;
    Interval ci95;
};

// Everything the summary says about one parameter.
struct ParameterSummary {
    // From the first chain, as the report gives them.
    double mean = 0.0;
    double sd = 0.0; // of the draws, divisor N - 1
    double q1 = 0.0;
    double median = 0.0;
    double q3 = 0.0;
    Interval ci95;
    Interval hdi95;
    // The default drawing; empty when it was refused.
    std::optional<double> kernelWidth;
    std::optional<double> mode;
    // From all chains, each split in halves.
    ConvergenceDiagnostics convergence;
    // From the first chain.
    double mcseMean = 0.0;
    double mcseSd = 0.0;
    double mcseMedian = 0.0;
    Interval mcseCi95;
    ExactSummary exact;
};

// k of the highest-density interval of N draws: floor(0.95 N), so that [x(i), x(i + k)]
// holds floor(0.95 N) + 1 of them.
constexpr std::size_t hdiSpan(std::size_t n) noexcept
{
    return 95 * n / 100;
}

// The shortest interval [x(i), x(i + k)] of a sorted sample with k = hdiSpan(N); the
// lowest i among equally short ones. Only the lowest and the highest N - k values are read,
// so only they need to be in order.
Interval highestDensityInterval95(std::span<const double> sorted);

// Sets the exact posterior of a parameter and leaves out (NaN) the Monte Carlo moments
// whose posterior counterpart does not exist: the mean where the exact mean does not, the sd
// and the mean's error where the exact sd does not, and the sd's error for fewer than seven
// of the n observations (no fourth moment: t with n - 2 degrees of freedom, inverse gamma
// with shape (n - 2) / 2). Draws of a distribution without a mean still have an average, but
// it estimates nothing and never settles.
void addExactSummary(ParameterSummary& p, const ExactSummary& exact, std::size_t n);

struct ParameterDraws {
    std::span<const double> firstChain; // in iteration order
    std::span<const double> sorted;     // the first chain ascending
    ChainSet chains;                    // every chain, the first among them
    double reportMean = 0.0;            // the report's posterior mean
};

// The Monte Carlo part of a parameter's summary; the drawing and the exact posterior are
// left for the caller.
ParameterSummary summariseDraws(const ParameterDraws& draws);
// The same with the chains' convergence diagnostics worked out already.
ParameterSummary summariseDraws(const ParameterDraws& draws, ConvergenceDiagnostics convergence);

} // namespace Korvane

#pragma once

#include <cstddef>
#include <functional>
#include <span>

namespace Korvane {

// The Monte Carlo standard errors of one chain's estimates, with the effective sample
// sizes of the chain split in halves (of the whole chain where a half is constant). NaN
// where the chain is constant.

// sd / sqrt(ESS) of the draws themselves, sd with divisor N - 1.
double mcseMean(std::span<const double> draws);

// The error of the draws' standard deviation s by the delta method: that of the mean of the
// squared deviations d^2, over 2 s (the deviations scaled, so that any spread fits).
double mcseSd(std::span<const double> draws);

// The error of `estimate` as the p-quantile of `draws` (iteration order; `sorted` holds
// the same draws ascending): the ESS of the indicator draw <= estimate sets a
// Beta(ESS p + 1, ESS (1 - p) + 1) distribution of the quantile's rank, and the error is
// half the distance between the draws at its 15.87% and 84.13% points, or where those are
// one value half the distance from it to the nearest other draw.
double mcseQuantile(std::span<const double> draws, std::span<const double> sorted, double p,
                           double estimate);
// The same with `ranked(i)` the value at 0-based rank i, for draws that are put in order only
// where asked.
double mcseQuantile(std::span<const double> draws, const std::function<double(std::size_t)>& ranked, double p,
                    double estimate);

} // namespace Korvane

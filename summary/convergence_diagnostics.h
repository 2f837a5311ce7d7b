#pragma once

#include <span>
#include <vector>

namespace Korvane {

// The draws of one quantity from several chains of equal length.
using ChainSet = std::span<const std::span<const double>>;

// The effective sample size of the chains as they are (not split): the multi-chain
// autocorrelations summed up to the first negative pair and made monotone by Geyer's
// initial monotone sequence. NaN for chains shorter than 4, for any chain that is
// constant and for values that are not finite.
double effectiveSampleSize(ChainSet chains);

// The potential scale reduction sqrt(var+ / W) of the chains as they are. NaN where
// effectiveSampleSize is.
double potentialScaleReduction(ChainSet chains);

// Each chain cut into its first and second half; the middle draw of an odd length is left out.
std::vector<std::span<const double>> splitInHalves(ChainSet chains);

// Normal scores of the ranks over all chains pooled: z = inverse normal CDF of
// (r - 3/8) / (S + 1/4) for rank r among S draws, ties given their average rank. The result
// holds the chains one after another, as `chains` lists them.
std::vector<double> rankNormalised(ChainSet chains);

// 1 where a draw is at most `threshold`, else 0, the chains one after another.
std::vector<double> indicatorAtMost(ChainSet chains, double threshold);

// The chains of a flat vector of equal-length chains laid one after another.
std::vector<std::span<const double>> chainsOf(std::span<const double> flat, std::size_t chainCount);

// Linear interpolation between order statistics, the definition of R's type 7.
double interpolatedQuantile(std::span<const double> sorted, double p);

struct ConvergenceDiagnostics {
    double essBulk = 0.0; // of the rank-normalised split chains
    double essTail = 0.0; // the smaller of the split ESS of the 5% and 95% indicators
    double rhat = 0.0;    // the larger of the rank-normalised split R-hat, plain and folded
};

// The rank-normalised split diagnostics of the chains.
ConvergenceDiagnostics convergenceDiagnostics(ChainSet chains);

} // namespace Korvane

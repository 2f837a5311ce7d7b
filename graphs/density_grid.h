#pragma once

#include <span>
#include <vector>

namespace Korvane {

// The grid point i of gridIntervals across [a, a + w]: (i * w) / 1000.0 + a, in that order.
double gridPoint(int i, double a, double w) noexcept;

// cmmn::k_smoother(x, sortedSamples, N, sgm) bit for bit, visiting only the samples inside
// the cut-off. The sample must be ascending (densityGrid checks that once for all points).
double sortedKernelDensity(double x, std::span<const double> sortedSamples, double sgm) noexcept;

// D[i] = cmmn::k_smoother(gridPoint(i, a, w), samples, N, sgm) for i = 0..1000, where a and
// w = b - a are the smallest sample and the range. The points are shared among at most
// `threads` of the scheduler's threads (0: the run's whole budget), all taken by the calling
// thread for threads == 1; every value is the same for any count.
// A sample that is not ascending is evaluated by the literal loop.
// The sample must have at least 1 and at most INT_MAX values.
std::vector<double> densityGrid(std::span<const double> sortedSamples, double sgm,
                                unsigned threads = 0);

} // namespace Korvane

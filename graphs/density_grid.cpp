#include "graphs/density_grid.h"

#include "common/k_smoother.h"
#include "common/scheduler.h"
#include "graphs/graph_drawing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace Korvane {

double gridPoint(int i, double a, double w) noexcept
{
    return (static_cast<double>(i) * w) / 1000.0 + a;
}

double sortedKernelDensity(double x, std::span<const double> sortedSamples, double sgm) noexcept
{
    const int N = static_cast<int>(sortedSamples.size());
    double S = 0.0;
    if (N >= 1) {
        const double c = sgm * 4.0;
        // x - s rounds monotonically, so it is non-increasing along an ascending sample, and
        // the samples passing the smoother's own test |x - s| < c form one run: the part
        // after those with x - s >= c, up to the first that fails the test again. Both ends
        // are found with the very same floating-point expressions as the literal loop.
        const auto first = std::partition_point(sortedSamples.begin(), sortedSamples.end(),
                                                [&](double s) { return x - s >= c; });
        const auto last = std::partition_point(first, sortedSamples.end(),
                                               [&](double s) { return std::fabs(x - s) < c; });
        // Same terms, same order as the literal loop, which adds nothing outside the run.
        // A posterior chain repeats its value at every rejected proposal, so equal samples
        // are common: their terms are equal and the exponential is taken once per value,
        // while each term is still added on its own.
        double term = 0.0;
        for (auto it = first; it != last; ++it) {
            if (it == first || *it != *(it - 1)) {
                const double d = x - *it;
                const double z = d / sgm;
                term = std::exp((z * z) * (-0.5));
            }
            S += term;
        }
    }
    const double r = std::sqrt((std::atan(1.0) * 2.0) * 4.0);
    return S / (r * (static_cast<double>(N) * sgm));
}

namespace {

constexpr std::size_t pointsPerPass = 4;

// sortedKernelDensity at pointsPerPass points in one pass over the span of their runs. Each sum takes exactly its own terms in index order, as a single point would; a
// sample outside a point's run adds +0.0, which leaves a sum that is never -0.0 unchanged.
// The sums no longer wait for one another, so the processor overlaps their additions and
// exponentials.
void sortedKernelDensities(const std::array<double, pointsPerPass>& x,
                           std::span<const double> sortedSamples, double sgm,
                           std::array<double, pointsPerPass>& densities) noexcept
{
    constexpr std::size_t K = pointsPerPass;
    const int N = static_cast<int>(sortedSamples.size());
    const double c = sgm * 4.0;
    const auto begin = sortedSamples.begin();
    std::array<std::ptrdiff_t, K> first{}, last{};
    for (std::size_t k = 0; k < K; ++k) {
        const double xk = x[k];
        const auto f = std::partition_point(begin, sortedSamples.end(),
                                            [&](double v) { return xk - v >= c; });
        const auto l = std::partition_point(f, sortedSamples.end(),
                                            [&](double v) { return std::fabs(xk - v) < c; });
        first[k] = f - begin;
        last[k] = l - begin;
    }
    const std::ptrdiff_t from = *std::min_element(first.begin(), first.end());
    const std::ptrdiff_t to = *std::max_element(last.begin(), last.end());
    std::array<double, K> S{}, term{};
    for (std::ptrdiff_t j = from; j < to; ++j) {
        const double v = sortedSamples[static_cast<std::size_t>(j)];
        // An equal sample has the same terms, inside the same runs.
        if (j == from || v != sortedSamples[static_cast<std::size_t>(j - 1)]) {
            for (std::size_t k = 0; k < K; ++k) {
                if (j >= first[k] && j < last[k]) {
                    const double d = x[k] - v;
                    const double z = d / sgm;
                    term[k] = std::exp((z * z) * (-0.5));
                } else {
                    term[k] = 0.0;
                }
            }
        }
        for (std::size_t k = 0; k < K; ++k)
            S[k] += term[k];
    }
    const double r = std::sqrt((std::atan(1.0) * 2.0) * 4.0);
    for (std::size_t k = 0; k < K; ++k)
        densities[k] = S[k] / (r * (static_cast<double>(N) * sgm));
}

} // namespace

std::vector<double> densityGrid(std::span<const double> sortedSamples, double sgm,
                                unsigned threads)
{
    std::vector<double> D(gridIntervals + 1);
    const double a = sortedSamples.front();
    const double w = sortedSamples.back() - a;
    const bool sorted = std::is_sorted(sortedSamples.begin(), sortedSamples.end());
    const int N = static_cast<int>(sortedSamples.size());

    // The points in groups of pointsPerPass, shared among the scheduler's workers: the
    // points near the mode cost most, and a worker that is done takes the next group. A
    // value depends only on its point, so the order of taking changes none.
    constexpr std::size_t K = pointsPerPass;
    const std::size_t groups = (D.size() + K - 1) / K;
    parallelFor(groups, [&](std::size_t group) {
        const std::size_t i = group * K;
        if (sorted && i + K <= D.size()) {
            std::array<double, K> x{}, d{};
            for (std::size_t k = 0; k < K; ++k)
                x[k] = gridPoint(static_cast<int>(i + k), a, w);
            sortedKernelDensities(x, sortedSamples, sgm, d);
            std::copy(d.begin(), d.end(), D.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
        for (std::size_t p = i; p < std::min(i + K, D.size()); ++p) {
            const double g = gridPoint(static_cast<int>(p), a, w);
            D[p] = sorted ? sortedKernelDensity(g, sortedSamples, sgm)
                          : cmmn::k_smoother(g, sortedSamples, N, sgm);
        }
    }, threads);
    return D;
}

} // namespace Korvane

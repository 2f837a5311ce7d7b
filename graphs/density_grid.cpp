#include "graphs/density_grid.h"

#include "common/k_smoother.h"
#include "graphs/graph_drawing.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <system_error>
#include <thread>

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

unsigned defaultGridThreads() noexcept
{
    // Beyond 64 the 1001 points give a thread too little work to pay for starting it.
    const unsigned cores = std::thread::hardware_concurrency();
    return std::clamp(cores, 1u, 64u);
}

std::vector<double> densityGrid(std::span<const double> sortedSamples, double sgm,
                                unsigned threads)
{
    std::vector<double> D(gridIntervals + 1);
    const double a = sortedSamples.front();
    const double w = sortedSamples.back() - a;
    const bool sorted = std::is_sorted(sortedSamples.begin(), sortedSamples.end());
    const int N = static_cast<int>(sortedSamples.size());

    const unsigned T = std::min<unsigned>(threads == 0 ? defaultGridThreads() : threads,
                                          static_cast<unsigned>(D.size()));
    // Each thread takes the next point not yet taken: the points near the mode cost most,
    // and a thread that the system holds back leaves its points to the others. A value
    // depends only on its point, so the order of taking changes none.
    std::atomic<std::size_t> next{0};
    auto takePoints = [&]() noexcept {
        for (std::size_t i = next++; i < D.size(); i = next++) {
            const double g = gridPoint(static_cast<int>(i), a, w);
            D[i] = sorted ? sortedKernelDensity(g, sortedSamples, sgm)
                          : cmmn::k_smoother(g, sortedSamples, N, sgm);
        }
    };

    std::vector<std::jthread> helpers;
    helpers.reserve(T - 1);
    try {
        for (unsigned t = 1; t < T; ++t)
            helpers.emplace_back(takePoints);
    } catch (const std::system_error&) {
        // No more threads to be had: those started and this one take every point.
    }
    takePoints();
    for (auto& helper : helpers)
        helper.join();
    return D;
}

} // namespace Korvane

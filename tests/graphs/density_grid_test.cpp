/*
 * Compares densityGrid and sortedKernelDensity with cmmn::k_smoother, the reference, and asks for
 * equal bit patterns instead of close values. sampleSets builds named inputs from fixed seeds,
 * each paired with a kernel width that strains the arithmetic or the choice of samples in its own
 * way. One test runs whole grids of 1001 points under several thread counts; the other takes a
 * single point with samples exactly on the cut-off.
 */
#include "graphs/density_grid.h"

#include "common/k_smoother.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace Korvane {
namespace {

struct SampleSet {
    std::string name;
    std::vector<double> samples;
    double h;
};

std::vector<double> normals(std::size_t n, double mean, double sd, std::uint64_t seed)
{
    std::mt19937_64 engine(seed);
    std::normal_distribution<double> normal(mean, sd);
    std::vector<double> v(n);
    for (double& x : v)
        x = normal(engine);
    std::sort(v.begin(), v.end());
    return v;
}

// Last minus first, so it is the true range only for sorted, non-empty samples.
double range(const std::vector<double>& v) { return v.back() - v.front(); }

std::vector<SampleSet> sampleSets()
{
    std::vector<SampleSet> sets;

    std::vector<double> posterior = normals(20000, 0.3, 0.05, 1);
    const double r = range(posterior);
    sets.push_back({"normal, default width", posterior, r / 50.0});
    // The kernel reaches 4 widths, here 4e-7 of the range against a grid step of 1e-3, so many
    // grid points have no sample within reach.
    sets.push_back({"normal, tiny width", posterior, r * 1e-7});
    sets.push_back({"normal, width wider than the range", posterior, r * 10.0});

    std::vector<double> rounded = normals(20000, 5.0, 1.0, 2);
    // Rounding never swaps two values, so the samples stay sorted without another sort.
    for (double& x : rounded)
        x = std::round(x * 100.0) / 100.0;
    sets.push_back({"long runs of equal values", rounded, 0.01});

    // Integer grid points meet samples at exactly the cut-off distance.
    std::vector<double> lattice;
    // The range is 1000, so grid point i is exactly i, and with width 1 the samples at i - 4 and i
    // + 4 lie on the cut-off.
    for (int k = 0; k <= 1000; ++k)
        lattice.insert(lattice.end(), 3, static_cast<double>(k));
    sets.push_back({"ties at the cut-off", lattice, 1.0});

    // Near 1e15 the spacing of doubles is 0.125.
    std::vector<double> huge;
    for (int j = 0; j < 4000; ++j)
        huge.insert(huge.end(), 2, 1e15 + j * 0.125);
    sets.push_back({"huge magnitudes", huge, 0.2});

    std::vector<double> spread = normals(1000, 0.0, 1.0, 3);
    spread.insert(spread.end(), {-1e300, -1e10, -1e-300, 0.0, 1e-300, 1e10, 1e300});
    std::sort(spread.begin(), spread.end());
    sets.push_back({"magnitudes from 1e-300 to 1e300", spread, 1e297});

    std::vector<double> subnormal = normals(5000, 0.0, 1.0, 4);
    for (double& x : subnormal)
        x *= 1e-310;
    sets.push_back({"subnormal values", subnormal, range(subnormal) / 50.0});

    sets.push_back({"one sample", {2.5}, 0.1});
    // Equal as samples, yet each zero is subtracted with its own sign.
    sets.push_back({"signed zeros", {-1.0, -0.0, 0.0, -0.0, 0.0, 1.0}, 0.5});

    // Front and back are now arbitrary samples: the grid runs between those two, not from minimum
    // to maximum, and w may be negative.
    std::vector<double> shuffled = normals(5000, 0.0, 1.0, 5);
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937_64(6));
    sets.push_back({"unsorted", shuffled, 0.05});
    return sets;
}

TEST(DensityGrid, IsBitIdenticalToTheLiteralSmootherForAnyThreadCount)
{
    for (const SampleSet& set : sampleSets()) {
        SCOPED_TRACE(set.name);
        const std::vector<double>& s = set.samples;
        const double a = s.front();
        const double w = s.back() - a;
        std::vector<double> literal(1001);
        for (int i = 0; i <= 1000; ++i) {
            // Multiply, divide, then add: another order can round differently, and a grid point
            // one ulp off may change the density's bits.
            const double g = (static_cast<double>(i) * w) / 1000.0 + a;
            literal[static_cast<std::size_t>(i)] =
                cmmn::k_smoother(g, s, static_cast<int>(s.size()), set.h);
        }
        // Keeps a set from passing merely because both sides are zero everywhere. Grid point 0 is
        // the first sample itself, so it has a kernel term even at a tiny width.
        ASSERT_TRUE(std::any_of(literal.begin(), literal.end(), [](double d) { return d > 0; }));

        // 0 is the thread budget; 1500 is more threads than grid points.
        for (unsigned threads : {1u, 2u, 3u, 7u, 16u, 0u, 1500u}) {
            SCOPED_TRACE("threads " + std::to_string(threads));
            const std::vector<double> fast = densityGrid(s, set.h, threads);
            ASSERT_EQ(fast.size(), literal.size());
            int mismatches = 0;
            for (std::size_t i = 0; i < fast.size(); ++i) {
                // Comparing bits also tells -0.0 from 0.0, which == would accept.
                if (std::bit_cast<std::uint64_t>(fast[i]) !=
                    std::bit_cast<std::uint64_t>(literal[i])) {
                    if (mismatches++ == 0)
                        ADD_FAILURE() << "first difference at grid point " << i << ": "
                                      << fast[i] << " instead of " << literal[i];
                }
            }
            EXPECT_EQ(mismatches, 0);
        }
    }
}

TEST(SortedKernelDensity, CountsOnlySamplesStrictlyInsideTheCutOff)
{
    // At x = 0 with width 1 the samples at -4 and 4 are excluded, those just inside are not.
    const double in = 4.0 - std::ldexp(1.0, -50);
    const std::vector<double> s = {-5.0, -4.0, -4.0, -in, 0.0, in, 4.0, 4.0, 5.0};
    // The hand-computed value below checks the reference too: wrongly counting one sample at 4
    // would add exp(-8) / (9 sqrt(2 pi)), about 1.5e-5, far beyond the tolerance.
    const double literal = cmmn::k_smoother(0.0, s, static_cast<int>(s.size()), 1.0);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(sortedKernelDensity(0.0, s, 1.0)),
              std::bit_cast<std::uint64_t>(literal));
    // Three terms over nine samples: 1 + 2 exp(-8), barely above exp(0) / (9 sqrt(2 pi)).
    EXPECT_NEAR(literal, (1.0 + 2.0 * 0.00033546262790251185) / (9.0 * 2.5066282746310002),
                1e-15);
}

} // namespace
} // namespace Korvane

#include "common/parallel_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <random>
#include <vector>

namespace Korvane {
namespace {

// A chain's draws: long runs of a repeated value, as rejected proposals leave them.
std::vector<double> chainLike(std::size_t n)
{
    std::mt19937_64 engine(7);
    std::normal_distribution<double> normal(-3.0, 2.0);
    std::bernoulli_distribution moves(0.4);
    std::vector<double> draws(n);
    double value = normal(engine);
    for (double& d : draws) {
        if (moves(engine))
            value = normal(engine);
        d = value;
    }
    return draws;
}

TEST(ParallelSort, GivesWhatStdSortGivesForAnySizeAndThreadCount)
{
    // Sizes below, at and far above one thread's share.
    const std::size_t sizes[] = {0, 1, 2, 4095, 4096 * 3 + 1, 100000};
    const unsigned threadCounts[] = {0, 1, 2, 3, 7, 64};
    for (const std::size_t n : sizes) {
        const std::vector<double> draws = chainLike(n);
        std::vector<double> expected = draws;
        std::sort(expected.begin(), expected.end());
        for (const unsigned threads : threadCounts) {
            EXPECT_EQ(parallelSorted(draws, threads), expected)
                << n << " values on " << threads << " threads";
        }
    }
}

// The buckets span the smallest to the largest value: a spread of zero, one that overflows,
// infinities, and one so small that the buckets' width underflows.
TEST(ParallelSort, SortsValuesOfAnySpread)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double max = std::numeric_limits<double>::max();
    const double tiny = std::numeric_limits<double>::denorm_min();
    const std::vector<double> kinds[] = {{2.5}, {-max, max, 1.0}, {-inf, 0.0, inf}, {tiny, 0.0}};
    for (const std::vector<double>& kind : kinds) {
        std::vector<double> values(50000);
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i] = kind[(i * 7919) % kind.size()];
        std::vector<double> expected = values;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(parallelSorted(values, 8), expected);
    }
}

} // namespace
} // namespace Korvane

#include "common/parallel_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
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
    // Sizes below, at and far above one piece per thread, and piece counts that leave an
    // odd run over in the merge rounds.
    const std::size_t sizes[] = {0, 1, 2, 4095, 4096 * 3 + 1, 100000};
    const unsigned threadCounts[] = {0, 1, 2, 3, 7, 64};
    for (const std::size_t n : sizes) {
        const std::vector<double> draws = chainLike(n);
        std::vector<double> expected = draws;
        std::sort(expected.begin(), expected.end());
        for (const unsigned threads : threadCounts) {
            std::vector<double> sorted = draws;
            parallelSort(sorted, threads);
            EXPECT_EQ(sorted, expected) << n << " values on " << threads << " threads";
        }
    }
}

} // namespace
} // namespace Korvane

#include "common/parallel_sort.h"

#include "common/qsort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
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

bool sameBits(const std::vector<double>& a, const std::vector<double>& b)
{
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

// The store keeps the report's order bit for bit: the quicksort's, which only -0 and +0
// drawn together can tell from another sort's.
TEST(SortDraws, KeepsTheReportsOrderOfBothZeros)
{
    const std::vector<double> chain = chainLike(50000);
    std::vector<double> bothZeros = chain;
    for (std::size_t i = 0; i < bothZeros.size(); i += 97)
        bothZeros[i] = i % 2 == 0 ? -0.0 : 0.0;
    std::vector<double> negativeZeros = chain;
    for (std::size_t i = 0; i < negativeZeros.size(); i += 97)
        negativeZeros[i] = -0.0;
    // The case that tells the sorts apart must be one where they differ.
    std::vector<double> byQuicksort = bothZeros;
    cmmn::qSort(byQuicksort, 0, static_cast<int>(byQuicksort.size()) - 1);
    ASSERT_FALSE(sameBits(parallelSorted(bothZeros), byQuicksort));

    for (const std::vector<double>& draws : {chain, bothZeros, negativeZeros, std::vector<double>{}}) {
        std::vector<double> expected = draws;
        cmmn::qSort(expected, 0, static_cast<int>(expected.size()) - 1);
        std::vector<double> sorted = draws;
        sortDraws(sorted);
        EXPECT_TRUE(sameBits(sorted, expected)) << draws.size() << " draws";
    }
}

} // namespace
} // namespace Korvane

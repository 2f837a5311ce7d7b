#include "common/qsort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace cmmn {
namespace {

TEST(QSort, SortsSmallArraysAndLeavesTrivialRanges)
{
    struct Case {
        std::vector<double> input;
        int lb;
        int ub;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {{3, 1, 2}, 0, 2, {1, 2, 3}},
        {{2, 2, 1, 2}, 0, 3, {1, 2, 2, 2}},
        {{5, 4, 3, 2, 1}, 1, 3, {5, 2, 3, 4, 1}}, // only the inner range
        {{2, 1}, 1, 1, {2, 1}},                   // one element
        {{2, 1}, 1, 0, {2, 1}},                   // empty range
        {{-0.5, -1e300, 7, 1e-300, 0}, 0, 4, {-1e300, -0.5, 0, 1e-300, 7}},
    };
    for (Case c : cases) {
        qSort(c.input, c.lb, c.ub);
        EXPECT_EQ(c.input, c.expected);
    }
}

TEST(QSort, HandlesTheLongRunsOfEqualValuesOfAChain)
{
    // 100000 equal values split in halves at every level; a partition that sent them
    // all to one side would recurse 100000 deep and overflow the stack.
    std::vector<double> equal(100000, 0.25);
    qSort(equal, 0, 99999);
    EXPECT_TRUE(std::all_of(equal.begin(), equal.end(), [](double v) { return v == 0.25; }));

    // A chain: each step repeats its value (a rejection) or moves to a new one.
    std::vector<double> chain(100000);
    std::uint64_t state = 12345;
    double value = 0.0;
    for (double& v : chain) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        if ((state >> 60) < 6) // about 40% of steps move
            value += static_cast<double>(static_cast<std::int64_t>(state >> 33) % 2001 - 1000) / 1000.0;
        v = value;
    }
    std::vector<double> expected = chain;
    std::sort(expected.begin(), expected.end());
    qSort(chain, 0, static_cast<int>(chain.size()) - 1);
    EXPECT_EQ(chain, expected);
}

} // namespace
} // namespace cmmn

/*
 * Checks the uniform generator bit for bit: the values it returns, the state it leaves behind, its
 * constants and the two ends of its range. The state arrays are read and set directly, so the
 * tests depend on their order, newest value first.
 */
#include "rng/rnp2to191.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

using rnp2to191::RNP2to191;

TEST(Uniform, FirstTenDrawsFromTheSeed)
{
    // First call: p1 = 1403580 * 2 - 810728 * 1 = 1996432. p1 - p2 is negative, so m1 is added:
    // 1996432 - 4292627759 + 4294967087 = 4335760, which times norm is 0.0010095.
    struct Case {
        std::int64_t comp1New;
        std::int64_t comp2New;
        double u;
    };
    // The published MRG32k3a sequence from the seed (1, 2, 3, 4, 5, 6).
    const Case cases[] = {
        {1996432, 4292627759, 0.0010094978404174444},
        {2589284, 1742034702, 0.595003783879985},
        {1831053652, 294166090, 0.3578345376135744},
        {1364350421, 409403888, 0.2223408267011149},
        {323287717, 2613245638, 0.4668275972595765},
        {3947598514, 2320201996, 0.3789077971160463},
        {1341587715, 1311786509, 0.006938634310671115},
        {2749314012, 2774929481, 0.9940359333435713},
        {881491192, 1913145518, 0.7597992473836624},
        {3592213952, 108582914, 0.8110960961105275},
    };
    RNP2to191 g;
    // The two newest seed values of each component; the oldest, 1 and 4, drop out on the first
    // call.
    std::int64_t prev1[2] = {3, 2};
    std::int64_t prev2[2] = {6, 5};
    int call = 0;
    for (const Case& c : cases) {
        ++call;
        EXPECT_EQ(g.uni(), c.u) << "call " << call;
        EXPECT_EQ(g.comp1[0], c.comp1New) << "call " << call;
        EXPECT_EQ(g.comp2[0], c.comp2New) << "call " << call;
        EXPECT_EQ(g.comp1[1], prev1[0]) << "call " << call;
        EXPECT_EQ(g.comp1[2], prev1[1]) << "call " << call;
        EXPECT_EQ(g.comp2[1], prev2[0]) << "call " << call;
        EXPECT_EQ(g.comp2[2], prev2[1]) << "call " << call;
        // The older slot is filled first, or the new value would end up in both.
        prev1[1] = prev1[0];
        prev1[0] = c.comp1New;
        prev2[1] = prev2[0];
        prev2[0] = c.comp2New;
    }
}

TEST(Uniform, ConstantsAreTheExactDoubles)
{
    RNP2to191 g;
    EXPECT_EQ(g.m1, 4294967087);
    EXPECT_EQ(g.m2, 4294944443);
    // This is 1 / (m1 + 1), so even a difference of m1 maps below 1.
    EXPECT_EQ(g.norm, 2.328306549295728e-10);
    EXPECT_EQ(g.uMax, 1.0 - std::ldexp(1.0, -32));
}

TEST(Uniform, ExtremeCombinationsStayInsideTheOpenInterval)
{
    // The step does not read comp1[0] or comp2[1], so the 7 and the 9 leave p1 and p2 alone and
    // only keep each component from being all zero. A difference of 0 counts as m1, which gives
    // the largest value.
    struct Case {
        const char* name;
        std::int64_t comp1[3];
        std::int64_t comp2[3];
        double expected;
    };
    // 3747216340 is the inverse of 1403580 modulo m1, so that state steps to p1 = 1.
    const Case cases[] = {
        {"p1 = p2 = 0 gives 1 - 2^-32", {7, 0, 0}, {0, 9, 0}, 1.0 - std::ldexp(1.0, -32)},
        {"z = 1 gives the smallest value", {7, 3747216340, 0}, {0, 9, 0}, 2.328306549295728e-10},
    };
    for (const Case& c : cases) {
        RNP2to191 g;
        for (int i = 0; i < 3; ++i) {
            g.comp1[i] = c.comp1[i];
            g.comp2[i] = c.comp2[i];
        }
        const double u = g.uni();
        EXPECT_EQ(u, c.expected) << c.name;
        EXPECT_GT(u, 0.0) << c.name;
        EXPECT_LT(u, 1.0) << c.name;
    }
}

} // namespace

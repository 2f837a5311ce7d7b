/*
 * Pins the normal variates to worked values from the default seed. Several tests also check
 * through consumed() how many uniforms were taken, since a draw too many or too few would shift
 * what follows. Generators can be compared because each default-constructed one starts from the
 * same state.
 */
#include "rng/rnp2to191.h"
#include "uniform_count.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using rnp2to191::RNP2to191;

// The worked values are given to 15 significant digits.
constexpr double kRel = 1e-14;

void expectClose(double actual, double expected, const char* what, int index)
{
    // The tolerance scales with the expected value, so an expected 0 would demand equality.
    EXPECT_NEAR(actual, expected, std::fabs(expected) * kRel) << what << " " << index;
}

using rnp2to191::testing::consumed;

TEST(Normal, FirstFiveValuesAndTheirUniforms)
{
    // An attempt takes two uniforms, so 4 means one retry. With v = 2u - 1, the first two uniforms
    // 0.00101 and 0.59500 give v = -0.998 and 0.190, hence q = 0.996 + 0.036 = 1.032.
    struct Case {
        double value;
        int uniforms;
    };
    // The first polar pair from the seed has q > 1 and is retried.
    const Case cases[] = {
        {-0.626087443159569, 4}, {-0.62117182536307, 2}, {0.58741299969482, 4},
        {0.94568770829504, 4},   {-0.634714994483363, 2},
    };
    RNP2to191 g;
    int total = 0;
    int index = 0;
    for (const Case& c : cases) {
        ++index;
        expectClose(g.normal(), c.value, "normal", index);
        total += c.uniforms;
        EXPECT_TRUE(consumed(g, total)) << "normal " << index;
    }
}

TEST(Normal, MeanAndStandardDeviationFromTheSeed)
{
    const double expected[] = {8.74782511368086, 8.75765634927386, 11.1748259993896};
    RNP2to191 g;
    for (int i = 0; i < 3; ++i)
        expectClose(g.normalMS(10.0, 2.0), expected[i], "normalMS", i + 1);
    // 4 + 2 + 4, as for the first three calls of normal().
    EXPECT_TRUE(consumed(g, 10));
}

TEST(Normal, ZeroDeviationGivesTheMeanAndANegativeOneMirrors)
{
    RNP2to191 g;
    RNP2to191 mirror;
    RNP2to191 plain;
    const double z = plain.normal();
    EXPECT_EQ(g.normalMS(3.5, 0.0), 3.5);
    EXPECT_EQ(mirror.normalMS(0.0, -1.0), -z);
}

TEST(NormalPair, PairsFromTheSeed)
{
    const double expected[2][2] = {
        {-0.626087443159569, -1.22279292707522},
        {-0.62117182536307, -2.26751933802491},
    };
    RNP2to191 g;
    RNP2to191 single;
    for (int i = 0; i < 2; ++i) {
        double n1 = 0.0;
        double n2 = 0.0;
        g.normalPair(n1, n2);
        expectClose(n1, expected[i][0], "pair n1", i + 1);
        expectClose(n2, expected[i][1], "pair n2", i + 1);
        // Holds in the second round too, because normal() drops the other half of its pair instead
        // of returning it next.
        EXPECT_EQ(n1, single.normal()) << "the first of a pair is what normal() returns";
    }
    EXPECT_TRUE(consumed(g, 6));
}

TEST(NormalPair, CorrelatedPairs)
{
    double z1 = 0.0;
    double z2 = 0.0;
    RNP2to191 plain;
    plain.normalPair(z1, z2);

    // n2 is r z1 + sqrt(1 - r^2) z2; for r = 0.5 that is 0.5 * -0.626087 + 0.866025 * -1.222793 =
    // -1.372013.
    struct Case {
        double r;
        double expectedN2;
    };
    // sqrt(1 - r^2) is exactly 0 for r = +-1 and exactly 1 for r = 0.
    const Case cases[] = {
        {0.5, -1.37201345999485},
        {1.0, z1},
        {-1.0, -z1},
        {0.0, z2},
    };
    for (const Case& c : cases) {
        RNP2to191 g;
        double n1 = 0.0;
        double n2 = 0.0;
        g.normalPair_r(n1, n2, c.r);
        EXPECT_EQ(n1, z1) << "r = " << c.r;
        if (c.r == 0.5)
            EXPECT_NEAR(n2, c.expectedN2, std::fabs(c.expectedN2) * kRel);
        else
            EXPECT_EQ(n2, c.expectedN2) << "r = " << c.r;
    }

    RNP2to191 g;
    double n1 = 0.0;
    double n2 = 0.0;
    // 1 - r^2 is -3 here, so the square root is NaN, which reaches n2 but not n1.
    g.normalPair_r(n1, n2, 2.0);
    EXPECT_EQ(n1, z1);
    EXPECT_TRUE(std::isnan(n2));
}

} // namespace

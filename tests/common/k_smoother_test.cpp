/*
 * Checks cmmn::k_smoother against closed formulas for the mean of normal densities of width sgm
 * centred on the samples. A table covers scaling, the cut-off at 4 sgm, the division by N and the
 * order of samples; a second test covers widths and counts that are not positive.
 */
#include "common/k_smoother.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// 1 / sqrt(2 pi), exp(-8) / sqrt(2 pi) and (1 + 2 exp(-1/2)) / (3 sqrt(2 pi)), from the
// closed formulas evaluated independently.
constexpr double phi0 = 0.3989422804014327;
constexpr double phiAtCutOff = 0.00013383022576488537;
constexpr double threeUnitSpaced = 0.2942945764799065;

struct Case {
    std::string name;
    double x;
    std::vector<double> samples;
    int N;
    double sgm;
    double expected;
    // Relative to expected, so it is multiplied by it before the comparison.
    double relTol; // 0: exactly
};

TEST(KSmoother, MatchesClosedFormsAtItsEdges)
{
    // 4 - 2^-40 is exact in a double. It changes exp(-8) by a relative 4 * 2^-40, about 3.6e-12,
    // well within the row's 1e-10.
    const double justInside = 4.0 - std::ldexp(1.0, -40);
    const std::vector<Case> cases = {
        {"one sample at x", 0.0, {0.0}, 1, 1.0, phi0, 1e-15},
        {"density scales with 1 / sgm", 3.0, {3.0}, 1, 2.0, phi0 / 2.0, 1e-15},
        {"sample exactly 4 sgm above adds nothing", 1.0, {5.0}, 1, 1.0, 0.0, 0.0},
        {"sample exactly 4 sgm below adds nothing", 1.0, {-3.0}, 1, 1.0, 0.0, 0.0},
        {"cut-off scales with sgm", 0.0, {2.0}, 1, 0.5, 0.0, 0.0},
        {"sample just inside adds exp(-8)", 0.0, {justInside}, 1, 1.0, phiAtCutOff, 1e-10},
        {"no sample within reach gives exactly 0", 0.0, {10.0, -10.0}, 2, 1.0, 0.0, 0.0},
        {"divided by the full count", 0.0, {0.0, 100.0}, 2, 1.0, phi0 / 2.0, 1e-15},
        {"only the first N samples are read", 0.0, {0.0, 0.0, 0.0}, 1, 1.0, phi0, 1e-15},
        {"three unit-spaced samples", 0.0, {-1.0, 0.0, 1.0}, 3, 1.0, threeUnitSpaced, 1e-15},
        {"order does not matter", 0.0, {1.0, -1.0, 0.0}, 3, 1.0, threeUnitSpaced, 1e-15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double result = cmmn::k_smoother(c.x, c.samples, c.N, c.sgm);
        if (c.relTol == 0.0)
            EXPECT_EQ(result, c.expected);
        else
            EXPECT_NEAR(result, c.expected, c.expected * c.relTol);
    }
}

TEST(KSmoother, NoPositiveWidthOrNoSampleGivesTheQuotientOfZero)
{
    const std::vector<double> samples = {0.0};
    // A width of 0 or a count of 0 makes the divisor 0 under a sum of 0, which gives NaN.
    EXPECT_TRUE(std::isnan(cmmn::k_smoother(0.0, samples, 1, 0.0)));
    EXPECT_TRUE(std::isnan(cmmn::k_smoother(0.0, samples, 0, 1.0)));
    const double negative = cmmn::k_smoother(0.0, samples, 1, -1.0);
    EXPECT_EQ(negative, 0.0);
    // EXPECT_EQ takes -0.0 and 0.0 as equal, so the sign left by dividing 0 by a negative width
    // needs its own check.
    EXPECT_TRUE(std::signbit(negative));
}

} // namespace

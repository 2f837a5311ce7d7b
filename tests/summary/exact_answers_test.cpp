// The exact answers against the Student-t worked out here from its density in long double,
// about the mean and sum of squares of the data as read in exact integer arithmetic, for
// data of several kinds.
#include "summary/exact_posterior.h"
#include "summary/question_blocks.h"

#include "rng/rnp2to191.h"
#include "summary/exact_sums.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace Korvane {
namespace {

using Real = long double;

// The t density with nu degrees of freedom, from the gamma function.
Real tDensity(Real t, Real nu)
{
    const Real c = std::exp(std::lgamma((nu + 1) / 2) - std::lgamma(nu / 2)) / std::sqrt(nu * M_PIl);
    return c * std::pow(1 + t * t / nu, -(nu + 1) / 2);
}

// P(T < t) by Simpson's rule from 0 to |t| on a density that is smooth and even.
Real tBelow(Real t, Real nu)
{
    constexpr int steps = 4000;
    const Real a = std::fabs(t), h = a / steps;
    Real sum = tDensity(0, nu) + tDensity(a, nu);
    for (int i = 1; i < steps; ++i)
        sum += (i % 2 == 1 ? 4 : 2) * tDensity(i * h, nu);
    const Real half = sum * h / 3;
    return t < 0 ? 0.5L - half : 0.5L + half;
}

Real tQuantile(Real p, Real nu)
{
    Real low = -100, high = 100; // enough for p from 0.025 and 2 degrees of freedom
    for (int i = 0; i < 56; ++i) {
        const Real mid = (low + high) / 2;
        (tBelow(mid, nu) < p ? low : high) = mid;
    }
    return (low + high) / 2;
}

struct DataSet {
    std::string name;
    std::vector<double> x;
};

std::vector<double> normal(int n, double centre, double spread)
{
    rnp2to191::RNP2to191 rn;
    std::vector<double> x(static_cast<std::size_t>(n));
    for (double& v : x)
        v = centre + spread * rn.normal();
    return x;
}

std::vector<DataSet> dataSets()
{
    return {{"ordinary", normal(40, 52.0, 3.5)},
            // A plain sum of these loses the mean by several ulps.
            {"offset 1e12, n 2000", normal(2000, 1e12, 1.0)},
            // The mean rounded to a double is off by a good share of mu's spread.
            {"offset 1e12, n 60", normal(60, 1e12, 1.0)},
            {"offset 1e15 spreads, n 40", normal(40, 1e16, 10.0)},
            {"offset 4e9 spreads, n 100000", normal(100000, 4e9, 1.0)},
            {"n 4", {2.0, 3.5, 3.0, 6.0}},
            {"n 5", {10.1, 9.7, 10.4, 10.0, 9.2}},
            {"ties", {5, 5, 5, 6, 6, 7, 7, 7, 7, 8, 5, 6}}};
}

TEST(ExactAnswers, AgreeWithTheTDistributionsWorkedOutIndependently)
{
    for (const DataSet& data : dataSets()) {
        SCOPED_TRACE(data.name);
        const Real n = static_cast<Real>(data.x.size());
        const testing::ExactMeanAndSquares exactSums = testing::exactMeanAndSquares(testing::exactly(data.x));
        const Real S = static_cast<Real>(exactSums.squares);
        const Real nu = n - 2;
        const Real muScale = std::sqrt(S / (n * nu));
        const Real newScale = std::sqrt(S * (1 + 1 / n) / nu);

        const ExactPosterior exact(data.x);
        const double md = static_cast<double>(exactSums.mean);
        // The exact mean less its double, which far from 0 matters.
        const Real m = md + static_cast<Real>(exactSums.mean - md);
        // The location to a few ulps of the mean, the scales to a few ulps of theirs.
        const double ulps = 4 * (std::nextafter(std::fabs(md), INFINITY) - std::fabs(md));
        EXPECT_NEAR(exact.muQuantile(0.5), md, ulps);
        EXPECT_NEAR(exact.predictiveQuantile(0.5), md, ulps);
        for (double p : {0.025, 0.25, 0.75, 0.975}) {
            SCOPED_TRACE(p);
            const Real t = tQuantile(p, nu);
            EXPECT_NEAR(exact.muQuantile(p) - md, static_cast<double>(m + muScale * t - md),
                        1e-10 * static_cast<double>(muScale) + ulps);
            EXPECT_NEAR(exact.predictiveQuantile(p) - md, static_cast<double>(m + newScale * t - md),
                        1e-10 * static_cast<double>(newScale) + ulps);
        }
        EXPECT_EQ(exact.predictiveMean().has_value(), data.x.size() > 3);

        // Probabilities at points a few scales away, where tails are small.
        const double reference = static_cast<double>(m - 2 * muScale);
        const RopeRange rope{static_cast<double>(m + 0.5L * muScale), static_cast<double>(m + 3 * muScale)};
        const SpecificationLimits limits{static_cast<double>(m - 2 * newScale), static_cast<double>(m + 4 * newScale)};
        QuestionBlocks b;
        b.reference = ReferenceSummary{};
        b.reference->value = reference;
        b.rope = RopeSummary{};
        b.rope->range = rope;
        b.limits = LimitsSummary{};
        b.limits->limits = limits;
        addExactAnswers(b, exact, {reference, reference});
        // About the exact mean: far from 0 the rounding of a double mean moves the tails far
        // more than the tolerance.
        const auto below = [&](double x, Real scale) {
            return tBelow(static_cast<Real>((testing::Float(x) - exactSums.mean) / testing::Float(scale)), nu);
        };
        const auto expectProbability = [](double actual, Real expected) {
            EXPECT_NEAR(actual, static_cast<double>(expected), 1e-10 * static_cast<double>(expected) + 1e-16);
        };
        expectProbability(b.reference->exactBelow, below(reference, muScale));
        expectProbability(b.reference->exactAbove, 1 - below(reference, muScale));
        expectProbability(b.rope->exactBelow, below(rope.low, muScale));
        expectProbability(b.rope->exactInside, below(rope.high, muScale) - below(rope.low, muScale));
        expectProbability(b.rope->exactAbove, 1 - below(rope.high, muScale));
        expectProbability(b.limits->exactOutside,
                          below(*limits.lower, newScale) + 1 - below(*limits.upper, newScale));
        EXPECT_STREQ(b.rope->decision, "outside"); // an hdi at the reference lies below the region
        EXPECT_EQ(b.predictive.exact.median, exact.predictiveQuantile(0.5));
    }
}

// The exact decision by the rule of the draws' one on the exact 95% HDI, m -+ t(0.975) scale,
// which may differ from the draws' where their hdi95 lies near an end of the region.
TEST(ExactAnswers, RopeDecisionOfTheExactPosteriorMayDifferFromTheDraws)
{
    const std::vector<double> x{4.1, 5.3, 3.9, 6.2, 5.0, 4.4, 5.8, 4.9};
    const ExactPosterior exact(x);
    const Real n = 8, m = 39.6L / 8;
    Real S = 0;
    for (double v : x)
        S += (v - m) * (v - m);
    const Real h = tQuantile(0.975L, n - 2) * std::sqrt(S / (n * (n - 2)));
    struct Case {
        Real low, high; // the region, in units of h from m
        const char* draws;
        const char* exact;
    };
    // The draws' hdi95 is m -+ 0.9 h throughout.
    for (const Case& c : {Case{-0.99L, 1.5L, "inside", "undecided"}, Case{-1.01L, 1.01L, "inside", "inside"},
                          Case{0.95L, 2.0L, "outside", "undecided"}, Case{-3.0L, -0.95L, "outside", "undecided"},
                          Case{0.5L, 2.0L, "undecided", "undecided"},
                          Case{-3.0L, -1.01L, "outside", "outside"}, Case{-0.95L, 0.95L, "inside", "undecided"}}) {
        SCOPED_TRACE(static_cast<double>(c.low));
        QuestionBlocks b;
        b.rope = RopeSummary{};
        b.rope->range = {static_cast<double>(m + c.low * h), static_cast<double>(m + c.high * h)};
        addExactAnswers(b, exact, {static_cast<double>(m - 0.9L * h), static_cast<double>(m + 0.9L * h)});
        EXPECT_STREQ(b.rope->decision, c.draws);
        EXPECT_STREQ(b.rope->exactDecision, c.exact);
    }
}

TEST(ExactAnswers, RopeDecisionComparesTheHdiWithTheRegion)
{
    struct Case {
        Interval hdi;
        const char* decision;
    };
    const RopeRange rope{1.0, 2.0};
    for (const Case& c : {Case{{1.0, 2.0}, "inside"}, Case{{1.2, 1.8}, "inside"}, Case{{0.5, 0.99}, "outside"},
                          Case{{2.01, 3.0}, "outside"}, Case{{0.5, 1.0}, "undecided"}, Case{{0.0, 3.0}, "undecided"},
                          Case{{1.5, 2.5}, "undecided"}})
        EXPECT_STREQ(ropeDecision(c.hdi, rope), c.decision) << c.hdi.lower << " " << c.hdi.upper;
}

} // namespace
} // namespace Korvane

#include "summary/convergence_diagnostics.h"

#include "summary/monte_carlo_error.h"
#include "summary/posterior_summary.h"

#include "summary/ar1_chain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace Korvane {
namespace {

using testing::ar1;

std::vector<std::span<const double>> spans(const std::vector<std::vector<double>>& chains)
{
    return {chains.begin(), chains.end()};
}

TEST(EffectiveSampleSize, MatchesTheAr1FormulaForOneChainAndForSeveral)
{
    // N (1 - rho) / (1 + rho), also above N for a negative coefficient (antithetic draws).
    for (double rho : {0.0, 0.5, 0.9, -0.3}) {
        SCOPED_TRACE(rho);
        const double expected = 100000.0 * (1.0 - rho) / (1.0 + rho);
        const std::vector<std::vector<double>> one{ar1(rho, 100000, 1)};
        EXPECT_NEAR(effectiveSampleSize(splitInHalves(spans(one))), expected, 0.06 * expected);

        std::vector<std::vector<double>> four;
        for (unsigned seed = 2; seed < 6; ++seed)
            four.push_back(ar1(rho, 25000, seed));
        EXPECT_NEAR(effectiveSampleSize(spans(four)), expected, 0.06 * expected);
        const ConvergenceDiagnostics d = convergenceDiagnostics(spans(four));
        // Normal draws: rank normalisation changes little.
        EXPECT_NEAR(d.essBulk, expected, 0.06 * expected);
        // The 5% and 95% indicators are less correlated than the draws.
        EXPECT_GT(d.essTail, 0.5 * expected);
        EXPECT_LT(d.rhat, 1.005);
    }
}

TEST(PotentialScaleReduction, FlagsChainsWithShiftedMeansOrDifferentSpreads)
{
    std::vector<std::vector<double>> chains;
    for (unsigned seed = 10; seed < 14; ++seed)
        chains.push_back(ar1(0.5, 20000, seed));
    EXPECT_LT(convergenceDiagnostics(spans(chains)).rhat, 1.01);

    // One chain a posterior standard deviation off: the chain means 0, 0, 0, 1 have a
    // variance of 1/4 (divisor M - 1) against 1 within, so R-hat is near sqrt(1 + 1/4).
    std::vector<std::vector<double>> shifted = chains;
    for (double& v : shifted[3])
        v += 1.0;
    const ConvergenceDiagnostics s = convergenceDiagnostics(spans(shifted));
    EXPECT_GT(s.rhat, 1.05);
    EXPECT_NEAR(potentialScaleReduction(spans(shifted)), std::sqrt(1.25), 0.01);

    // Same centre, one chain three times as wide: only the folded draws see it.
    std::vector<std::vector<double>> wide = chains;
    for (double& v : wide[0])
        v *= 3.0;
    const std::vector<double> z = rankNormalised(spans(wide));
    EXPECT_LT(potentialScaleReduction(splitInHalves(chainsOf(z, 4))), 1.01);
    EXPECT_GT(convergenceDiagnostics(spans(wide)).rhat, 1.05);
}

// Draws far from 0 compared with their spread, as the posterior of mu for many observations
// far from 0: the diagnostics and errors of c + s x are those of x, scaled where they have
// units. x is taken back from the draws (exactly: c - y is), so that their rounding to
// doubles near c is no difference.
TEST(ConvergenceDiagnostics, AreTheSameFarFromZero)
{
    const std::vector<double> chain = ar1(0.6, 100000, 31);
    struct Case {
        double offset;
        double spread;
    };
    for (const Case c : {Case{4.2e9 + 0.123456, 1e-5}, Case{-7e13 - 0.37, 0.07}, Case{1e12 + 0.61, 1e-4}}) {
        SCOPED_TRACE(c.offset);
        std::vector<double> y(chain.size()), x(chain.size());
        for (std::size_t i = 0; i < chain.size(); ++i) {
            y[i] = c.offset + c.spread * chain[i];
            x[i] = (y[i] - c.offset) / c.spread;
        }
        const std::vector<std::vector<double>> xs{x}, ys{y};
        const double ess = effectiveSampleSize(splitInHalves(spans(xs)));
        EXPECT_NEAR(effectiveSampleSize(splitInHalves(spans(ys))), ess, 0.01 * ess);
        EXPECT_NEAR(potentialScaleReduction(splitInHalves(spans(ys))),
                    potentialScaleReduction(splitInHalves(spans(xs))), 1e-4);
        const double mcse = c.spread * mcseMean(x);
        EXPECT_NEAR(mcseMean(y), mcse, 0.01 * mcse);
    }
}

TEST(ConvergenceDiagnostics, AreNotANumberForConstantOrShortChains)
{
    const std::vector<std::vector<double>> constant{std::vector<double>(100, 2.5)};
    EXPECT_TRUE(std::isnan(effectiveSampleSize(spans(constant))));
    const ConvergenceDiagnostics d = convergenceDiagnostics(spans(constant));
    EXPECT_TRUE(std::isnan(d.essBulk) && std::isnan(d.essTail) && std::isnan(d.rhat));
    const std::vector<std::vector<double>> shortChain{{1.0, 2.0, 3.0}};
    EXPECT_TRUE(std::isnan(effectiveSampleSize(spans(shortChain))));
    EXPECT_TRUE(std::isnan(mcseMean(std::vector<double>(50, 1.0))));
}

TEST(RankNormalised, GivesTiesTheirAverageRankAcrossChains)
{
    // Pooled: 1, 1, 2, 3 -> ranks 1.5, 1.5, 3, 4 of S = 4.
    const std::vector<std::vector<double>> chains{{2.0, 1.0}, {3.0, 1.0}};
    const std::vector<double> z = rankNormalised(spans(chains));
    ASSERT_EQ(z.size(), 4u);
    const auto phi = [](double v) { return 0.5 * std::erfc(-v / std::sqrt(2.0)); };
    const double expectedP[] = {2.625 / 4.25, 1.125 / 4.25, 3.625 / 4.25, 1.125 / 4.25};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(phi(z[i]), expectedP[i], 1e-14) << i;
}

TEST(Quantiles, InterpolateAndFindTheShortestInterval)
{
    const std::vector<double> sorted{1.0, 2.0, 4.0, 8.0, 16.0};
    struct Case {
        double p;
        double expected;
    };
    for (const Case c : {Case{0.0, 1.0}, Case{1.0, 16.0}, Case{0.5, 4.0}, Case{0.1, 1.4}, Case{0.9, 12.8}})
        EXPECT_DOUBLE_EQ(interpolatedQuantile(sorted, c.p), c.expected) << c.p;

    // 21 draws: floor(0.95 * 21) + 1 = 20 of them, so [x0, x19] or [x1, x20]; equal widths
    // take the lower.
    std::vector<double> x(21);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<double>(i);
    Interval hdi = highestDensityInterval95(x);
    EXPECT_EQ(hdi.lower, 0.0);
    EXPECT_EQ(hdi.upper, 19.0);
    x[0] = -5.0;
    hdi = highestDensityInterval95(x);
    EXPECT_EQ(hdi.lower, 1.0);
    EXPECT_EQ(hdi.upper, 20.0);
    // floor(0.95 N) + 1 draws, as ArviZ and coda count them, never a rounded 0.95 * N.
    struct Count {
        std::size_t n;
        double held;
    };
    for (const Count c : {Count{20, 20}, Count{100, 96}, Count{101, 96}, Count{99999, 95000}, Count{100000, 95001}}) {
        std::vector<double> many(c.n);
        for (std::size_t i = 0; i < many.size(); ++i)
            many[i] = static_cast<double>(i);
        const Interval h = highestDensityInterval95(many);
        EXPECT_EQ(h.upper - h.lower + 1.0, c.held) << c.n;
    }
}

TEST(MonteCarloError, MatchesTheAsymptoticFormulas)
{
    // Independent normal draws: sd / sqrt(N) for the mean, sqrt(p (1 - p) / N) / phi(z_p)
    // for a quantile; an AR(1) chain widens the mean's by sqrt((1 + rho) / (1 - rho)).
    const double n = 100000.0;
    const std::vector<double> iid = ar1(0.0, 100000, 21);
    std::vector<double> sorted = iid;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_NEAR(mcseMean(iid), 1.0 / std::sqrt(n), 0.05 / std::sqrt(n));
    struct Case {
        double p;
        double z;
    };
    for (const Case c : {Case{0.5, 0.0}, Case{0.025, -1.959964}, Case{0.975, 1.959964}}) {
        SCOPED_TRACE(c.p);
        const double density = std::exp(-c.z * c.z / 2.0) / std::sqrt(2.0 * M_PI);
        const double expected = std::sqrt(c.p * (1.0 - c.p) / n) / density;
        const double estimate = sorted[static_cast<std::size_t>(n * c.p)];
        EXPECT_NEAR(mcseQuantile(iid, sorted, c.p, estimate), expected, 0.15 * expected);
    }
    const std::vector<double> correlated = ar1(0.8, 100000, 22);
    const double expected = std::sqrt(9.0 / n);
    EXPECT_NEAR(mcseMean(correlated), expected, 0.1 * expected);
    // The sd's: sqrt((1 + rho^2) / (2 N (1 - rho^2))) for a unit AR(1) chain, of its squares'
    // autocorrelations rho^2k; the same at any scale.
    for (const double rho : {0.0, 0.8}) {
        const std::vector<double> x = rho == 0.0 ? iid : correlated;
        const double sdError = std::sqrt((1.0 + rho * rho) / (2.0 * n * (1.0 - rho * rho)));
        EXPECT_NEAR(mcseSd(x), sdError, 0.1 * sdError) << rho;
        std::vector<double> huge(x.size());
        for (std::size_t i = 0; i < x.size(); ++i)
            huge[i] = 1e300 * x[i];
        EXPECT_NEAR(mcseSd(huge) / 1e300, mcseSd(x), 1e-9 * mcseSd(x)) << rho;
    }

    // Draws that vary never have an error of 0: a rare event in one half alone gets the
    // ESS of the whole chain, about sqrt(p (1 - p) / N) for independent draws, and a median
    // on a coarse grid of doubles far from 0 half the grid's step (2^-13 near 1e12).
    std::vector<double> rare(100000, 0.0);
    for (std::size_t i : {1234u, 20000u, 41000u, 45000u})
        rare[i] = 1.0;
    const double p = 4.0 / n;
    EXPECT_NEAR(mcseMean(rare), std::sqrt(p * (1.0 - p) / n), 0.2 * std::sqrt(p * (1.0 - p) / n));
    std::vector<double> grid(100000);
    for (std::size_t i = 0; i < grid.size(); ++i)
        grid[i] = 1e12 + 0x1p-13 * std::round(0.3 * iid[i]);
    std::vector<double> sortedGrid = grid;
    std::sort(sortedGrid.begin(), sortedGrid.end());
    EXPECT_EQ(mcseQuantile(grid, sortedGrid, 0.5, sortedGrid[50000]), 0x1p-14);
}

} // namespace
} // namespace Korvane

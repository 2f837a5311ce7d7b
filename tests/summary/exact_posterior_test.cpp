#include "summary/exact_posterior.h"

#include "analysis/analysis_run.h"
#include "analysis/report_writer.h"
#include "common/posterior_store.h"
#include "rng/rnp2to191.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace Korvane {
namespace {

using testing::TempDir;

std::vector<double> normalData(int n, double centre, double spread)
{
    rnp2to191::RNP2to191 rn;
    std::vector<double> x(static_cast<std::size_t>(n));
    for (double& v : x)
        v = centre + spread * rn.normal();
    return x;
}

// The density of sgm, sgm^-(n-1) exp(-S / (2 sgm^2)), integrated by the trapezoid rule:
// an independent check of the closed form.
double sgmQuantileByQuadrature(double n, double S, double p)
{
    const double s = std::sqrt(S / (n - 1.0));
    const auto density = [&](double g) {
        return std::exp(-(n - 1.0) * std::log(g / s) - S / (2.0 * g * g) + S / (2.0 * s * s));
    };
    // A wide range: for few observations the density falls off slowly.
    constexpr int steps = 1000000;
    const double lo = 0.2 * s, h = (200.0 * s - lo) / steps;
    std::vector<double> cdf(steps + 1, 0.0);
    for (int i = 1; i <= steps; ++i)
        cdf[i] = cdf[i - 1] + 0.5 * h * (density(lo + (i - 1) * h) + density(lo + i * h));
    int i = 0;
    while (cdf[static_cast<std::size_t>(i)] < p * cdf[steps])
        ++i;
    return lo + h * i;
}

TEST(ExactPosterior, AgreesWithQuadratureAndKnownMoments)
{
    const std::vector<double> x{1.0, 2.0, 4.0, 7.0, 11.0, 3.0};
    const ExactPosterior post(x);
    const double n = 6.0, m = 28.0 / 6.0;
    double S = 0.0;
    for (double v : x)
        S += (v - m) * (v - m);
    for (double p : {0.025, 0.5, 0.975})
        EXPECT_NEAR(post.sgmQuantile(p), sgmQuantileByQuadrature(n, S, p), 2e-3) << p;
    // t with 4 degrees of freedom: its median is 0, its 97.5% point 2.776445105.
    EXPECT_DOUBLE_EQ(post.muQuantile(0.5), m);
    EXPECT_NEAR(post.muQuantile(0.975), m + 2.776445105 * std::sqrt(S / (n * 4.0)), 1e-8);
    EXPECT_DOUBLE_EQ(*post.muSd(), std::sqrt(S / (n * 4.0) * 2.0));
    EXPECT_NEAR(*post.sgmSd() * *post.sgmSd() + *post.sgmMean() * *post.sgmMean(), S / 2.0,
                1e-9 * S);

    // Moments that do not exist for few observations.
    const ExactPosterior three(std::vector<double>{1.0, 2.0, 4.0});
    EXPECT_FALSE(three.muMean() || three.muSd() || three.sgmMean() || three.sgmSd());
    const ExactPosterior four(std::vector<double>{1.0, 2.0, 4.0, 5.0});
    EXPECT_TRUE(four.muMean() && four.sgmMean());
    EXPECT_FALSE(four.muSd() || four.sgmSd());
}

// Independent draws from the posterior, by its factorisation: 1 / sgm^2 is gamma with shape
// n / 2 - 1 and rate S / 2, and mu given sgm is normal around m with sd sgm / sqrt(n).
// Their quantiles agree with the closed form within the Monte Carlo error.
TEST(ExactPosterior, AgreesWithALargeMonteCarloSample)
{
    const std::vector<double> x{4.1, 5.3, 3.9, 6.2, 5.0, 4.4, 5.8};
    const ExactPosterior post(x);
    const double n = 7.0;
    double sum = 0.0;
    for (double v : x)
        sum += v;
    const double m = sum / n;
    double S = 0.0;
    for (double v : x)
        S += (v - m) * (v - m);

    std::mt19937_64 engine(20261220);
    std::gamma_distribution<double> precision(n / 2.0 - 1.0, 2.0 / S);
    std::normal_distribution<double> z;
    constexpr std::size_t draws = 1000000;
    std::vector<double> mu(draws), sgm(draws);
    for (std::size_t i = 0; i < draws; ++i) {
        sgm[i] = 1.0 / std::sqrt(precision(engine));
        mu[i] = m + sgm[i] / std::sqrt(n) * z(engine);
    }
    std::sort(mu.begin(), mu.end());
    std::sort(sgm.begin(), sgm.end());
    for (double p : {0.025, 0.25, 0.5, 0.75, 0.975}) {
        SCOPED_TRACE(p);
        const auto at = static_cast<std::size_t>(p * draws);
        // About four Monte Carlo standard errors of a quantile of a million draws.
        EXPECT_NEAR(mu[at], post.muQuantile(p), 0.004 * (mu[975000] - mu[25000]));
        EXPECT_NEAR(sgm[at], post.sgmQuantile(p), 0.004 * (sgm[975000] - sgm[25000]));
    }
}

struct DataSet {
    const char* name;
    std::vector<double> x;
    bool standardised;
};

std::vector<DataSet> dataSets()
{
    std::vector<double> ninths;
    for (int i = 1; i <= 9; ++i)
        ninths.push_back(1e9 + i / 10.0);
    return {
        {"ordinary", normalData(50, 10.0, 2.0), false},
        {"1e9 + 0.1 ... 0.9", ninths, true},
        {"2e5, sd 0.007, n 14000", normalData(14000, 2e5, 0.007), true},
        {"1e12 + N(0, 1), n 50", normalData(50, 1e12, 1.0), true},
        {"1e8 + N(0, 1), n 200", normalData(200, 1e8, 1.0), true},
        {"spread 1e-160, n 1000", normalData(1000, 0.0, 1e-160), true},
        {"spread 1e150, n 1000", normalData(1000, 3e150, 1e150), true},
        {"n 3", {1.0, 2.0, 4.0}, false},
    };
}

// The whole analysis against the closed form: the unrounded quantiles it reports lie
// within a tenth of a posterior standard deviation of the exact ones.
TEST(AnalysisRun, QuantilesMatchTheExactPosteriorAtEveryScale)
{
    for (const DataSet& data : dataSets()) {
        SCOPED_TRACE(data.name);
        TempDir dir;
        ReportWriter out(dir.file("report.txt"), RegionalSymbols::invariant());
        const AnalysisResult run = runAnalysis("data.txt", data.x, out);
        out.close();
        EXPECT_EQ(run.scale.standardised(), data.standardised);

        const ExactPosterior exact(data.x);
        const bool fewObservations = data.x.size() < 5;
        std::vector<double> probabilities{0.25, 0.5, 0.75};
        if (!fewObservations) {
            probabilities.push_back(0.025);
            probabilities.push_back(0.975);
        }
        const auto tolerance = [&](auto quantile, std::optional<double> sd) {
            // Three observations have no posterior standard deviation: a share of the
            // interquartile range instead.
            return fewObservations ? 0.15 * (quantile(0.75) - quantile(0.25)) : 0.1 * *sd;
        };
        const double muTolerance = tolerance([&](double p) { return exact.muQuantile(p); },
                                             exact.muSd());
        const double sgmTolerance = tolerance([&](double p) { return exact.sgmQuantile(p); },
                                              exact.sgmSd());
        for (double p : probabilities) {
            SCOPED_TRACE(p);
            const auto index = static_cast<std::size_t>(100000 * p);
            EXPECT_NEAR(cmmn::smpl_mu[index], exact.muQuantile(p), muTolerance);
            EXPECT_NEAR(cmmn::smpl_sgm[index], exact.sgmQuantile(p), sgmTolerance);
        }
    }
}

} // namespace
} // namespace Korvane

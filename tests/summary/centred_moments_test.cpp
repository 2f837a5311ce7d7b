// The summary's spreads and Monte Carlo errors against exact integer arithmetic on the
// draws themselves, at scales from 1e-150 to 1e300 and offsets up to 1e15 times the spread.
#include "summary/centred_moments.h"
#include "summary/convergence_diagnostics.h"
#include "summary/monte_carlo_error.h"

#include "summary/ar1_chain.h"
#include "summary/exact_sums.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Korvane {
namespace {

using testing::ar1;
using testing::cpp_int;
using testing::exactly;
using testing::ExactValues;
using testing::Float;

struct ExactMoments {
    Float mean;
    Float sd; // divisor n - 1
    std::vector<double> standardised; // (x - mean) / sd, rounded once
};

ExactMoments exactMoments(const ExactValues& e)
{
    const std::size_t count = e.units.size();
    cpp_int sum = 0, squares = 0;
    for (std::size_t i = 0; i < count; ++i) {
        sum += e.units[i];
        squares += e.units[i] * e.units[i];
    }
    const cpp_int n = count;
    const Float variance = Float(n * squares - sum * sum) / Float(n * (n - 1));
    ExactMoments m;
    m.mean = ldexp(Float(sum) / Float(n), e.exponent);
    m.sd = ldexp(sqrt(variance), e.exponent);
    const Float unitsSd = sqrt(variance);
    for (std::size_t i = 0; i < count; ++i)
        m.standardised.push_back(static_cast<double>(Float(n * e.units[i] - sum) / (Float(n) * unitsSd)));
    return m;
}

std::vector<std::span<const double>> spans(const std::vector<std::vector<double>>& chains)
{
    return {chains.begin(), chains.end()};
}

void expectRelative(double actual, double expected, double tolerance, const char* what)
{
    ASSERT_TRUE(std::isfinite(actual)) << what;
    EXPECT_LE(std::fabs(actual - expected), tolerance * std::fabs(expected))
        << what << ": " << actual << " against " << expected;
}

TEST(CentredMoments, SpreadAndErrorsAreThoseOfTheExactDrawsAtEveryScaleAndOffset)
{
    const std::vector<double> x = ar1(0.6, 100000, 7);
    std::vector<std::vector<double>> four;
    for (unsigned seed = 8; seed < 12; ++seed)
        four.push_back(ar1(0.6, 20000, seed));
    for (double spread : {1e-150, 3e-9, 1.0, 1e154, 1e250, 1e300}) {
        for (double offset : {0.0, 1e6, 1e12, 1e15}) {
            if (offset * spread > 1e307)
                continue;
            SCOPED_TRACE(::testing::Message() << "spread " << spread << ", offset " << offset << " spreads");
            const double centre = offset * spread * (1.0 + 1.0 / 3.0);
            std::vector<double> y(x.size());
            for (std::size_t i = 0; i < x.size(); ++i)
                y[i] = centre + spread * x[i];

            const ExactValues e = exactly(y);
            const ExactMoments m = exactMoments(e);
            const double sd = static_cast<double>(m.sd);
            expectRelative(centredSd(y), sd, 1e-9, "sd");
            // The mean to an ulp of itself and far better than the spread.
            const double mean = static_cast<double>(m.mean);
            EXPECT_LE(std::fabs(centredMean(y) - mean),
                      std::fabs(std::nextafter(mean, INFINITY) - mean) + 1e-12 * sd);
            // The error of the mean: the exact sd over the root of the effective sample size
            // of the exactly standardised draws, which lie near 0 with unit spread.
            const std::vector<double>& z = m.standardised;
            const std::span<const double> zChain[] = {z};
            const double ess = effectiveSampleSize(splitInHalves(zChain));
            expectRelative(mcseMean(y), sd / std::sqrt(ess), 1e-9, "mcse_mean");

            // Several chains: ESS and R-hat do not change under one affine map of all of them.
            std::vector<std::vector<double>> chains = four;
            for (auto& chain : chains) {
                for (double& v : chain)
                    v = centre + spread * v;
            }
            std::vector<double> pooled;
            for (const auto& chain : chains)
                pooled.insert(pooled.end(), chain.begin(), chain.end());
            const ExactMoments all = exactMoments(exactly(pooled));
            std::vector<std::vector<double>> standardised;
            for (std::size_t c = 0; c < 4; ++c)
                standardised.emplace_back(all.standardised.begin() + static_cast<std::ptrdiff_t>(c * 20000),
                                          all.standardised.begin() + static_cast<std::ptrdiff_t>((c + 1) * 20000));
            const auto ys = splitInHalves(spans(chains));
            const auto zs = splitInHalves(spans(standardised));
            expectRelative(effectiveSampleSize(ys), effectiveSampleSize(zs), 1e-9, "ess");
            expectRelative(potentialScaleReduction(ys), potentialScaleReduction(zs), 1e-9, "rhat");
        }
    }
}

} // namespace
} // namespace Korvane

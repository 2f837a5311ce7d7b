/*
 * Checks the gamma and beta draws of RNP2to191: their values, the uniforms they use up, their
 * errors and their moments. Each generator is default constructed and so starts from the same seed
 * state, which makes draws repeatable and lets a second generator serve as the reference. Since
 * consumed replays from the seed, it has to be given the running total of uniforms, not the count
 * of the latest draw. The moment tests allow five standard errors around the closed forms.
 */
#include "rng/rnp2to191.h"
#include "uniform_count.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace {

using rnp2to191::RNP2to191;

using rnp2to191::testing::consumed;

// An expected value and the uniforms that this draw alone takes, which vary because rejected
// candidates use some up.
struct Draw {
    double value;
    int uniforms;
};

// For gamma, a is the shape and b the scale; for beta both are shapes. Only the first drawCount
// entries of draws are filled.
struct SequenceCase {
    const char* name;
    double a;
    double b;
    bool isBeta;
    Draw draws[3];
    int drawCount;
};

// The worked values are given to 12 significant digits.
constexpr double kRel = 1e-11;

TEST(Gamma, SequencesFromTheSeedForEachMethod)
{
    const SequenceCase cases[] = {
        // One uniform: -ln(0.0010094978404174444) * 3.
        {"exponential, a = 1", 1.0, 3.0, false, {{20.6949067784, 1}}, 1},
        // The first GKM1 pair fails both tests, the second passes the quick one.
        {"GKM1, a = 2.5",
         2.5,
         2.0,
         false,
         {{7.83239606609, 4}, {5.99590276039, 2}, {4.55887987667, 4}},
         3},
        {"RGS, a = 0.5",
         0.5,
         1.0,
         false,
         {{1.29862767605e-06, 2}, {0.163169272464, 2}, {0.277707053195, 2}},
         3},
        {"beta(2, 3)",
         2.0,
         3.0,
         true,
         {{0.45955345177, 6}, {0.407403653212, 8}, {0.394891582076, 4}},
         3},
    };
    for (const SequenceCase& c : cases) {
        RNP2to191 g;
        int total = 0;
        for (int i = 0; i < c.drawCount; ++i) {
            const double v = c.isBeta ? g.beta(c.a, c.b) : g.gamma(c.a, c.b);
            // The tolerance is relative because the expected values run from about 1e-6 to 20.
            EXPECT_NEAR(v, c.draws[i].value, std::fabs(c.draws[i].value) * kRel)
                << c.name << ", draw " << i + 1;
            // The GKM1 counts 4, 2, 4 are thus checked as totals 4, 6, 10.
            total += c.draws[i].uniforms;
            EXPECT_TRUE(consumed(g, total)) << c.name << ", draw " << i + 1;
        }
    }
}

TEST(Gamma, NanShapeTakesTheExponentialDrawAndNanScalePropagates)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();

    RNP2to191 g;
    RNP2to191 reference;
    // Equality can be exact: the reference takes the same first uniform, and a scale of 1 changes
    // nothing.
    EXPECT_EQ(g.gamma(nan, 1.0), -std::log(reference.uni()));
    EXPECT_TRUE(consumed(g, 1));

    // One shape below 1, one at 1 and one above, so that each of the three methods meets the NaN
    // scale.
    for (double a : {0.5, 1.0, 2.5}) {
        RNP2to191 h;
        EXPECT_TRUE(std::isnan(h.gamma(a, nan))) << "a = " << a;
    }
}

TEST(Gamma, InvalidParametersRaiseWithoutDrawing)
{
    struct Case {
        double a;
        double b;
        bool isBeta;
        const char* message;
        // True when beta's first gamma succeeds and uses up uniforms before the second one throws.
        bool firstGammaCompletes;
    };
    const Case cases[] = {
        {0.0, 1.0, false, "Invalid parameter value error...a = 0   b = 1", false},
        {1.0, -2.0, false, "Invalid parameter value error...a = 1   b = -2", false},
        {-1.0, 0.0, false, "Invalid parameter value error...a = -1   b = 0", false},
        {0.5, -0.25, false, "Invalid parameter value error...a = 0.5   b = -0.25", false},
        // beta passes its own b as the shape of the second gamma, whose scale is 1.
        {0.0, 3.0, true, "Invalid parameter value error...a = 0   b = 1", false},
        {2.0, -2.0, true, "Invalid parameter value error...a = -2   b = 1", true},
    };
    for (const Case& c : cases) {
        RNP2to191 g;
        try {
            c.isBeta ? g.beta(c.a, c.b) : g.gamma(c.a, c.b);
            ADD_FAILURE() << "no error for a = " << c.a << ", b = " << c.b;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        // Holds the state g should be left in: the seed state, or for beta(2, -2) the state after
        // one complete gamma(2, 1).
        RNP2to191 completed;
        if (c.firstGammaCompletes)
            completed.gamma(c.a, 1.0);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(g.comp1[i], completed.comp1[i]) << c.message;
            EXPECT_EQ(g.comp2[i], completed.comp2[i]) << c.message;
        }
    }
}

TEST(Gamma, MomentsMatchShapeTimesScale)
{
    // Mean a b and variance a b^2; the sample variance has a relative spread of about
    // sqrt((2 + 6 / a) / n), the excess kurtosis of a gamma law being 6 / a.
    const double b = 2.0;
    const int n = 200000;
    // For a = 4 the mean is 8 and the variance 16, with tolerances of about 0.045 and 0.33.
    for (double a : {0.3, 0.7, 1.0, 1.5, 4.0}) {
        RNP2to191 g;
        double sum = 0.0;
        double sumSq = 0.0;
        for (int i = 0; i < n; ++i) {
            const double x = g.gamma(a, b);
            // A NaN fails this comparison too, so it cannot slip into the sums.
            ASSERT_GE(x, 0.0);
            sum += x;
            sumSq += x * x;
        }
        const double mean = sum / n;
        // sumSq - sum * mean equals the sum of squared deviations from the mean, so no second pass
        // over the draws is needed.
        const double variance = (sumSq - sum * mean) / (n - 1);
        const double expectedMean = a * b;
        const double expectedVariance = a * b * b;
        EXPECT_NEAR(mean, expectedMean, 5.0 * std::sqrt(expectedVariance / n)) << "a = " << a;
        EXPECT_NEAR(variance, expectedVariance,
                    5.0 * expectedVariance * std::sqrt((2.0 + 6.0 / a) / n))
            << "a = " << a;
    }
}

TEST(Beta, MeanIsTheShareOfTheFirstShape)
{
    // Beta(a, b) has mean a / (a + b) and variance a b / ((a + b)^2 (a + b + 1)).
    const int n = 100000;
    struct Case {
        double a;
        double b;
    };
    for (const Case& c : {Case{2.0, 3.0}, Case{0.5, 0.5}, Case{1.0, 4.0}}) {
        RNP2to191 g;
        double sum = 0.0;
        for (int i = 0; i < n; ++i) {
            const double x = g.beta(c.a, c.b);
            ASSERT_GE(x, 0.0);
            // Both ends are allowed, since a draw very close to 1 can round to it.
            ASSERT_LE(x, 1.0);
            sum += x;
        }
        const double s = c.a + c.b;
        // For Beta(2, 3) this is sqrt(6 / (25 * 6)) = 0.2, which allows the mean to stray about
        // 0.0032 from 0.4.
        const double sd = std::sqrt(c.a * c.b / (s * s * (s + 1.0)));
        EXPECT_NEAR(sum / n, c.a / s, 5.0 * sd / std::sqrt(static_cast<double>(n)))
            << "a = " << c.a << ", b = " << c.b;
    }
}

} // namespace

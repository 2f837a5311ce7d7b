/*
 * Tests the analysis from its small steps up to whole runs: the width factor, the refusal of data,
 * the sample statistics, the report's layout, and the draws against a posterior integrated on a
 * grid. Most of the whole-run tests go through runOn, which writes a report to a temporary
 * directory and reads it back as lines. The draws themselves arrive through the cmmn store, which
 * a later run overwrites, so a test must read or copy them before it runs the analysis again.
 * Exact comparisons pin arithmetic and repeatability; tolerances are kept for Monte Carlo values.
 */
#include "analysis/analysis_run.h"

#include "analysis/report_writer.h"
#include "common/posterior_store.h"
#include "rng/rnp2to191.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace Korvane {
namespace {

using testing::TempDir;
using testing::readCrLfLines;

TEST(ScaleSgm, TurnsAnAcceptanceRateIntoAFactor)
{
    struct Case {
        double rate;
        double factor;
        // How much the call must add to the caller's counter: 1 when the factor changes the width,
        // 0 inside the band.
        int ckAdded;
    };
    // Above 0.5 the factors follow 1 + 18 (rate - 0.5), so 0.6 gives 2.8 and 1.0 gives 10. Below
    // 0.3 they follow 1 / (1 + 30 (0.3 - rate)), so 0 gives 0.1. Both ends of the band belong to
    // it, and the rows at 0.5001 and 0.2999 show that the factor leaves 1 without a jump.
    const Case cases[] = {
        {1.0, 10.0, 1},
        {0.0, 0.1, 1},
        {0.6, 2.8, 1},
        {0.3, 1.0, 0},
        {0.4, 1.0, 0},
        {0.5, 1.0, 0},
        {0.5001, 1.0018, 1},
        {0.2999, 1.0 / 1.003, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        int ck = 1;
        EXPECT_DOUBLE_EQ(scale_sgm(c.rate, ck), c.factor);
        EXPECT_EQ(ck, 1 + c.ckAdded);
    }
    // The grouping decides the last bit: 1 / (1 + 30 * 0.2) would give ...288.
    int ck = 0;
    EXPECT_EQ(scale_sgm(0.1, ck), 0.14285714285714285);
    // Counts of 3000 and 5000 in 10000 iterations are exactly the ends of the band.
    EXPECT_EQ(scale_sgm(3000 / 10000.0, ck), 1.0);
    EXPECT_EQ(scale_sgm(5000 / 10000.0, ck), 1.0);
    // Three calls have shared this counter since it was set to 0, and only the one at rate 0.1 lay
    // outside the band.
    EXPECT_EQ(ck, 1);
}

TEST(CheckObservations, RefusesDataTheTuningCouldNeverEndWith)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::vector<double> x;
        // Compared with the whole of what(), so rewording a message in the analysis means changing
        // it here too.
        const char* reason;
    };
    const Case cases[] = {
        {{}, "fewer than two observations (n = 0)"},
        {{4.5}, "fewer than two observations (n = 1)"},
        {{1.0, 2.0}, "two observations give an improper posterior under the flat priors; at least "
                     "three are needed"},
        {{0.1, 0.1, 0.1}, "all observations are equal"}, // s is about 1.7e-17, not 0
        {{-3, -3, -3}, "all observations are equal"},
        // Finite data whose plain sums overflow are summed scaled; they are refused only when
        // the posterior's draws would not be doubles.
        {{-1e308, 0.0, 1e308}, "the observations are too large to compute with in double precision"},
        {{1.7e308, 1.6e308, 1.5e308}, "the observations are too large to compute with in double precision"},
        {{-1e303, 0.0, 1e303}, "the observations are too large to compute with in double precision"},
        {{nan, 1.0, 2.0}, "the mean of the observations is not a finite number"},
        {{inf, 1.0, 2.0}, "the mean of the observations is not a finite number"},
        {{1e-300, 2e-300, 3e-300},
         "the spread of the observations is too small to compute with in double precision"},
    };
    for (const Case& c : cases) {
        try {
            checkObservations(c.x);
            ADD_FAILURE() << "accepted: " << c.reason;
        } catch (const DataRefused& e) {
            EXPECT_STREQ(e.what(), c.reason);
        }
    }
    // The last value is the next double above 1.0. Together with the three refused 0.1s, whose
    // computed s is not 0, it shows that equality has to be judged on the values and not on s.
    EXPECT_NO_THROW(checkObservations(std::vector<double>{1.0, 1.0, 1.0000000000000002}));
    // The deviations of the first set are 1e154 either way, whose squares add up to 2e308, past
    // the largest double of about 1.8e308. Such data must still be accepted, up to 1e301 here,
    // while 1e303 is refused above.
    for (const std::vector<double>& x : {std::vector<double>{1e154, 2e154, 3e154},
                                         std::vector<double>{1e200, -1e200, 0.0},
                                         std::vector<double>{-1e301, 0.0, 1e301}}) {
        SCOPED_TRACE(x[0]);
        EXPECT_NO_THROW(checkObservations(x));
    }
}

TEST(SampleStatistics, SumsScaledOnlyWhenThePlainSumsOverflow)
{
    // The sum is 40 and the squared deviations add up to 32, hence a mean of 5 and an sd of
    // sqrt(32 / 7).
    const std::vector<double> x{2, 4, 4, 4, 5, 5, 7, 9};
    // Scaling by a power of two is exact, so the scaled sums give the plain ones scaled.
    for (const int k : {600, 1000}) {
        // At both powers the plain sum still fits, as 40 * 2^1000 is below 2^1024, but the
        // squares, near 2^1200 and 2^2000, do not.
        SCOPED_TRACE(k);
        std::vector<double> big;
        for (double v : x)
            big.push_back(std::ldexp(v, k));
        const SampleStatistics st = sampleStatistics(big);
        EXPECT_EQ(st.mean, std::ldexp(5.0, k));
        EXPECT_EQ(st.sd, std::ldexp(std::sqrt(32.0 / 7.0), k));
    }
    // The plain sums where they are finite, to the last bit.
    const std::vector<double> spread{1e150, 3e150, -2e150};
    const SampleStatistics st = sampleStatistics(spread);
    // The grouping repeats a sum taken from left to right, because another order could round
    // differently and this comparison allows no difference.
    EXPECT_EQ(st.mean, (-2e150 + (3e150 + 1e150)) / 3.0);
}

TEST(SampleStatistics, UsesDivisorNMinusOne)
{
    const std::vector<double> x{2, 4, 4, 4, 5, 5, 7, 9};
    const SampleStatistics st = sampleStatistics(x);
    EXPECT_EQ(st.mean, 5.0);
    EXPECT_EQ(st.sd, std::sqrt(32.0 / 7.0));
}

// Observations 10 + 2 z from the project's own generator, the same on every machine.
std::vector<double> normalData(int n)
{
    rnp2to191::RNP2to191 rn;
    std::vector<double> x(static_cast<std::size_t>(n));
    for (double& v : x)
        v = rn.normalMS(10.0, 2.0);
    return x;
}

struct RunResult {
    std::vector<std::string> lines;
    // Counted from the report's "n_param = " lines, of which a tuning stage writes one.
    int stages = 0;
};

// Runs the whole analysis on x and returns its report. The path given to runAnalysis is only
// printed, as the observations come from x. The sorted draws stay behind in cmmn::smpl_mu and
// cmmn::smpl_sgm for the caller.
RunResult runOn(const std::vector<double>& x)
{
    TempDir dir;
    const std::string path = dir.file("report.txt");
    {
        // The block ends the writer's life before the file is read back.
        ReportWriter out(path, RegionalSymbols::invariant());
        runAnalysis("/data/sample.txt", x, out);
        out.close();
    }
    RunResult result;
    result.lines = readCrLfLines(path);
    result.stages = static_cast<int>(std::count_if(result.lines.begin(), result.lines.end(),
                                                   [](const std::string& l) { return l.starts_with("n_param = "); }));
    return result;
}

TEST(AnalysisRun, WritesEverySectionUpToTheQuantiles)
{
    const std::vector<double> x = normalData(8);
    const RunResult run = runOn(x);
    const auto& lines = run.lines;

    // 20 fixed lines, one per observation, four per tuning stage; eight observations
    // take two stages, whatever their values.
    ASSERT_EQ(run.stages, 2);
    // With eight observations and two stages this is 20 + 8 + 8 = 36 lines. It is an ASSERT
    // because the fixed indices below would otherwise read past the end.
    ASSERT_EQ(lines.size(), 20u + x.size() + 4u * static_cast<std::size_t>(run.stages));
    EXPECT_EQ(lines[0], "Data file.../data/sample.txt");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], "Number of data = 8");
    EXPECT_EQ(lines[5], "Data...");
    EXPECT_TRUE(lines[6].starts_with("1: "));
    EXPECT_GE(lines[6].size(), 13u); // "1: " and a field of at least 10
    EXPECT_TRUE(lines[15].starts_with("Mean = "));

    // Every stage but the last changed a width; the last changed none.
    for (int s = 0; s < run.stages; ++s) {
        const std::size_t block = 16 + 4 * static_cast<std::size_t>(s);
        EXPECT_EQ(lines[block], "");
        EXPECT_TRUE(lines[block + 1].starts_with("InitMean = "));
        EXPECT_TRUE(lines[block + 2].starts_with("r_acpt_mean = "));
        // Checks both directions at once: the last stage must report 0, and an earlier one must
        // not.
        EXPECT_EQ(lines[block + 3] == "n_param = 0", s == run.stages - 1) << lines[block + 3];
    }
    const std::size_t main = 16 + 4 * static_cast<std::size_t>(run.stages);
    EXPECT_EQ(lines[main + 1], "Main MCMC starts.");
    EXPECT_EQ(lines[main + 2], "");
    EXPECT_EQ(lines[main + 3], "");
    EXPECT_TRUE(lines[main + 4].starts_with("Mean(mu) = "));
    EXPECT_TRUE(lines[main + 7].starts_with("Q1(mu) = "));
    EXPECT_TRUE(lines[main + 8].starts_with("95% Credible Interval(mu) = ["));
    EXPECT_TRUE(lines[main + 10].starts_with("Q1(sgm) = "));

    ASSERT_EQ(cmmn::n_data, 100000);
    ASSERT_EQ(cmmn::smpl_mu.size(), 100000u);
    ASSERT_EQ(cmmn::smpl_sgm.size(), 100000u);
    EXPECT_TRUE(std::is_sorted(cmmn::smpl_mu.begin(), cmmn::smpl_mu.end()));
    EXPECT_TRUE(std::is_sorted(cmmn::smpl_sgm.begin(), cmmn::smpl_sgm.end()));
    // The store is sorted in ascending order, so its first element being positive means that every
    // sgm draw is.
    EXPECT_GT(cmmn::smpl_sgm.front(), 0.0);
}

TEST(AnalysisRun, StageCountDependsOnlyOnTheNumberOfObservations)
{
    // The chain is invariant under shifting and scaling the data, up to rounding.
    std::vector<double> a = normalData(3);
    std::vector<double> b(a.size());
    std::transform(a.begin(), a.end(), b.begin(), [](double v) { return v * 1000.0 - 42.0; });
    const RunResult ra = runOn(a);
    EXPECT_EQ(ra.stages, 3);
    EXPECT_EQ(runOn(b).stages, ra.stages);
}

TEST(AnalysisRun, SameDataGivesTheSameReport)
{
    const std::vector<double> x = normalData(5);
    // Both runs happen in one process, so this also fails if anything left in the shared store or
    // the generator by one run changes the next.
    EXPECT_EQ(runOn(x).lines, runOn(x).lines);
}

TEST(AnalysisRun, StopsATuningThatDoesNotEndAndSaysSo)
{
    // Three observations take three stages, one more than the limit given here.
    const std::vector<double> x = normalData(3);
    TempDir dir;
    const std::string path = dir.file("report.txt");
    // Declared outside the try block so that it outlives the exception: the closing message can
    // then be flushed by close() and read back.
    ReportWriter out(path, RegionalSymbols::invariant());
    try {
        runAnalysis("data.txt", x, out, {}, 2);
        FAIL() << "the tuning ended";
    } catch (const TuningNotConverged& e) {
        EXPECT_EQ(e.stages(), 2);
    }
    out.close();
    const auto lines = readCrLfLines(path);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Tuning did not converge after 2 stages; analysis stopped.");
}

// Quantile of a density known up to a constant, by the trapezoid rule on a fine grid.
double gridQuantile(auto density, double lo, double hi, double p)
{
    // The density needs no normalising, since the target is p times the total area. The result is
    // the first grid point whose area reaches the target, without interpolation, so it may lie up
    // to one step too high. For mu below, a step is 20 spreads / 200000 = 0.0001 spreads, far
    // below the tolerance of 0.05.
    constexpr int steps = 200000;
    const double h = (hi - lo) / steps;
    std::vector<double> cdf(steps + 1, 0.0);
    for (int i = 1; i <= steps; ++i)
        cdf[i] = cdf[i - 1] + 0.5 * h * (density(lo + (i - 1) * h) + density(lo + i * h));
    const double target = p * cdf[steps];
    const auto it = std::lower_bound(cdf.begin(), cdf.end(), target);
    return lo + h * static_cast<double>(it - cdf.begin());
}

TEST(AnalysisRun, PosteriorQuartilesAgreeWithTheExactPosterior)
{
    const std::vector<double> x = normalData(50);
    const double n = static_cast<double>(x.size());
    const SampleStatistics st = sampleStatistics(x);
    // The sum of squared deviations, recovered from the sd with its divisor n - 1.
    const double S = st.sd * st.sd * (n - 1.0);
    runOn(x);

    // Flat priors: mu is m + t(n - 2) scaled, sgm has density sgm^-(n-1) exp(-S / (2 sgm^2)).
    const auto muDensity = [&](double mu) {
        return std::pow(1.0 + n * (mu - st.mean) * (mu - st.mean) / S, -(n - 1.0) / 2.0);
    };
    const auto sgmDensity = [&](double s) {
        // Worked out in logarithms and shifted to be exactly 1 at s = st.sd, which keeps the high
        // power of s from overflowing or underflowing. The constant factor cancels in
        // gridQuantile.
        return std::exp(-(n - 1.0) * std::log(s / st.sd) - S / (2.0 * s * s) + S / (2.0 * st.sd * st.sd));
    };
    const double muSpread = st.sd / std::sqrt(n);
    const double sgmSpread = st.sd / std::sqrt(2.0 * n);
    for (double p : {0.025, 0.25, 0.5, 0.75, 0.975}) {
        SCOPED_TRACE(p);
        // The store is sorted, so a quantile is an element of it: p = 0.25 reads element 25000.
        const auto index = static_cast<std::size_t>(100000 * p);
        const double muExact = gridQuantile(muDensity, st.mean - 10 * muSpread, st.mean + 10 * muSpread, p);
        const double sgmExact = gridQuantile(sgmDensity, st.sd * 0.3, st.sd * 3.0, p);
        EXPECT_NEAR(cmmn::smpl_mu[index], muExact, 0.05 * muSpread);
        EXPECT_NEAR(cmmn::smpl_sgm[index], sgmExact, 0.05 * sgmSpread);
    }
}

// Data at 2^512 times the scale, whose plain sums of squares overflow: the posterior is the
// same, scaled.
TEST(AnalysisRun, PosteriorOfDataWhosePlainSumsOverflowIsThePosteriorScaled)
{
    const std::vector<double> x = normalData(50);
    runOn(x);
    // Copies, not references: the second runOn replaces the contents of the store.
    const std::vector<double> mu = cmmn::smpl_mu;
    const std::vector<double> sgm = cmmn::smpl_sgm;
    std::vector<double> big;
    for (double v : x)
        big.push_back(std::ldexp(v, 512));
    const RunResult run = runOn(big);
    ASSERT_FALSE(run.lines.empty());
    // From the generator's sd of 2, about 0.28, which makes the tolerance about 0.014. It serves
    // for sgm too.
    const double muSpread = 2.0 / std::sqrt(50.0);
    for (double p : {0.025, 0.25, 0.5, 0.75, 0.975}) {
        SCOPED_TRACE(p);
        const auto index = static_cast<std::size_t>(100000 * p);
        EXPECT_NEAR(std::ldexp(cmmn::smpl_mu[index], -512), mu[index], 0.05 * muSpread);
        EXPECT_NEAR(std::ldexp(cmmn::smpl_sgm[index], -512), sgm[index], 0.05 * muSpread);
    }
}

// The further chains of korvane-batch rely on both: the draws in iteration order are the
// store's draws, and a main run on the analysis's own substream repeats its main run exactly.
TEST(AnalysisRun, KeepsTheMainRunInIterationOrderAndCanRepeatIt)
{
    const std::vector<double> x = normalData(20);
    TempDir dir;
    ReportWriter out(dir.file("report.txt"), RegionalSymbols::invariant());
    int calls = 0;
    TunedStart seen;
    const AnalysisResult run = runAnalysis(
        "data.txt", x, out, {}, maxTuningStages,
        [&](const AnalysisResult& tuned) {
            ++calls;
            seen = tuned.start;
            // The callback comes after the tuning but before the main run, so the widths are
            // settled and there are no draws yet.
            EXPECT_TRUE(tuned.drawsMu.empty());
        });
    out.close();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen.stages, run.start.stages);
    EXPECT_EQ(seen.widthMu, run.start.widthMu);

    std::vector<double> sorted = run.drawsMu;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, cmmn::smpl_mu);
    // The store holds the same values sorted; this shows that the result was not sorted along with
    // it.
    EXPECT_NE(run.drawsMu, cmmn::smpl_mu);
    sorted = run.drawsSgm;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, cmmn::smpl_sgm);

    // The last argument selects the substream. The analysis's own main run uses the number of its
    // tuning stages, so that index repeats the run bit for bit, and the next one gives a different
    // chain from the same start.
    const MainChain again = runMainChain(run, x, run.start.stages);
    EXPECT_EQ(again.mu, run.drawsMu);
    EXPECT_EQ(again.sgm, run.drawsSgm);
    EXPECT_EQ(again.meanMu, run.meanMu);
    EXPECT_EQ(again.rateSgm, run.rateSgm);
    const MainChain next = runMainChain(run, x, run.start.stages + 1);
    EXPECT_NE(next.mu, run.drawsMu);
}

} // namespace
} // namespace Korvane

/*
 * Runs whole Metropolis chains for a mean and a standard deviation and checks the stored draws,
 * the acceptance counts and the calls made to the progress display. Each chain goes through Init()
 * and then do_mcmc(), after which its public vectors and counters are read. A recording display
 * stands in for a real one and writes to a vector owned by the test. The helper functions for the
 * acceptance step are tested on their own at the end.
 */
#include "sampler/mcmc.h"
#include "sampler/metropolis_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace Korvane {
namespace {

struct Call {
    std::string what;
    std::string line1;
    std::string line2;
    int done = 0;
    int total = 0;
};

class RecordingDisplay : public ProgressDisplay {
public:
    // The chain takes ownership of the display, so the records live in the caller's vector, which
    // must outlive the chain.
    explicit RecordingDisplay(std::vector<Call>& calls) : calls_(calls) {}
    void show() override { calls_.push_back({"show", "", "", 0, 0}); }
    void update(const std::string& line1, const std::string& line2, int done, int total) override
    {
        calls_.push_back({"update", line1, line2, done, total});
    }
    void close() override { calls_.push_back({"close", "", "", 0, 0}); }

private:
    std::vector<Call>& calls_;
};

// The value rounded to 12 significant digits, as the worked example gives it.
std::string digits12(double v)
{
    // One digit, the point, 11 decimals, a sign and a three-digit exponent make at most 19
    // characters plus the terminator.
    char text[32];
    std::snprintf(text, sizeof text, "%.11e", v);
    return text;
}

void expectClose12(double expected, double actual)
{
    EXPECT_EQ(digits12(actual), digits12(expected));
}

TEST(MCMC, ReproducesTheWorkedChainOfFiveObservations)
{
    const std::vector<double> x{1, 2, 3, 4, 5};
    std::vector<Call> calls;
    MCMC chain(std::make_unique<RecordingDisplay>(calls));
    // Jump count, number of observations, data, iterations, starting mean and sd, then the two
    // proposal widths.
    chain.Init(0, 5, x.data(), 5, 3.0, 1.5, 1.5, 1.5);
    chain.do_mcmc();

    // Index 0 holds the start, so 5 iterations give 6 entries. A rejected proposal repeats the
    // entry before it; the accepted one at index 2 is 3.0 + 1.5 * -0.634714994483 = 2.04792750827.
    const double mean[] = {3.0, 3.0, 2.04792750827, 3.95515333988, 3.95515333988, 3.95515333988};
    const double sd[] = {1.5, 1.5, 1.5, 1.5, 1.5, 1.27530935292};
    ASSERT_EQ(chain.mean.size(), 6u);
    ASSERT_EQ(chain.sd.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        expectClose12(mean[i], chain.mean[i]);
        expectClose12(sd[i], chain.sd[i]);
    }
    EXPECT_EQ(chain.acpt_mean, 2);
    EXPECT_EQ(chain.acpt_sd, 1);

    // One update between show and close, as only iteration 0 of these five is a multiple of 1000.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].what, "show");
    EXPECT_EQ(calls[1].line1, " 0/5");
    EXPECT_EQ(calls[1].line2, " ");
    EXPECT_EQ(calls[2].what, "close");
}

TEST(MCMC, ZeroIterationsShowsAndClosesWithoutText)
{
    const std::vector<double> x{1, 2};
    std::vector<Call> calls;
    MCMC chain(std::make_unique<RecordingDisplay>(calls));
    chain.Init(0, 2, x.data(), 0, 1.5, 0.5, 0.1, 0.1);
    chain.do_mcmc();

    EXPECT_EQ(chain.mean, std::vector<double>{1.5});
    EXPECT_EQ(chain.sd, std::vector<double>{0.5});
    EXPECT_EQ(chain.acpt_mean, 0);
    EXPECT_EQ(chain.acpt_sd, 0);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].what, "show");
    EXPECT_EQ(calls[1].what, "close");
    // Without an iteration no message is shown, so both labels keep their initial texts.
    EXPECT_EQ(chain.dmf.label1Text(), "label1");
    EXPECT_EQ(chain.dmf.label2Text(), "label2");
}

TEST(MCMC, ShowsProgressEveryThousandIterationsBeforeTheirDraws)
{
    struct Case {
        int iterations;
        std::vector<std::string> texts;
    };
    // Iterations count from 0: 1000 of them end at 999, so 1001 is the smallest number that brings
    // a second text.
    const Case cases[] = {
        {999, {" 0/999"}},
        {1000, {" 0/1000"}},
        {1001, {" 0/1001", " 1000/1001"}},
        {10000,
         {" 0/10000", " 1000/10000", " 2000/10000", " 3000/10000", " 4000/10000", " 5000/10000",
          " 6000/10000", " 7000/10000", " 8000/10000", " 9000/10000"}},
    };
    const std::vector<double> x{1, 2, 3, 4, 5};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.iterations);
        std::vector<Call> calls;
        MCMC chain(std::make_unique<RecordingDisplay>(calls));
        chain.dmf.SetMsg("Main MCMC");
        chain.Init(0, 5, x.data(), c.iterations, 3.0, 1.5, 1.5, 1.5);
        chain.do_mcmc();
        std::vector<std::string> texts;
        for (const Call& call : calls) {
            if (call.what == "update") {
                // The prefix "Main MCMC: " has 11 characters. emplace_back stores the rest of the
                // line and returns it, so one statement checks the prefix and collects the text.
                EXPECT_EQ(call.line1, "Main MCMC: " + texts.emplace_back(call.line1.substr(11)));
                EXPECT_EQ(call.total, c.iterations);
            }
        }
        EXPECT_EQ(texts, c.texts);
    }
}

TEST(MCMC, ChainsAreAlwaysPositiveInSgmAndRepeatOnRejection)
{
    // Wide proposals make many sgm proposals fall at or below zero.
    const std::vector<double> x{0.1, 0.2, 0.15, 0.3};
    MCMC chain;
    // From the start 0.1 with width 0.5, a normal step below -0.2 already takes sgm under zero,
    // which is about 42% of them.
    chain.Init(1, 4, x.data(), 3000, 0.2, 0.1, 0.5, 0.5);
    chain.do_mcmc();
    int changedMu = 0;
    int changedSd = 0;
    for (std::size_t i = 1; i < chain.sd.size(); ++i) {
        ASSERT_GT(chain.sd[i], 0.0);
        // Each comparison adds 0 or 1. The sums match the acceptance counters because a rejection
        // stores the old value again, bit for bit.
        changedMu += chain.mean[i] != chain.mean[i - 1];
        changedSd += chain.sd[i] != chain.sd[i - 1];
    }
    EXPECT_EQ(changedMu, chain.acpt_mean);
    EXPECT_EQ(changedSd, chain.acpt_sd);
    EXPECT_LT(chain.acpt_sd, 3000);
}

TEST(MCMC, JumpCountSelectsSeparateStreams)
{
    const std::vector<double> x{1, 2, 3, 4, 5};
    // Returns the whole chain of means, 201 values, so a single differing draw is enough for the
    // inequalities below.
    auto firstProposalOf = [&](int jumps) {
        MCMC chain;
        chain.Init(jumps, 5, x.data(), 200, 3.0, 1.5, 1.5, 1.5);
        chain.do_mcmc();
        return chain.mean;
    };
    EXPECT_EQ(firstProposalOf(3), firstProposalOf(3));
    EXPECT_NE(firstProposalOf(0), firstProposalOf(1));
    EXPECT_NE(firstProposalOf(1), firstProposalOf(2));
}

TEST(MetropolisMath, Exp0IsTheAcceptanceProbability)
{
    EXPECT_EQ(Exp0(0.0), 1.0);
    EXPECT_EQ(Exp0(2.5), 1.0);
    EXPECT_EQ(Exp0(-1.0), std::exp(-1.0));
    // The result is capped at 1 instead of overflowing, while NaN passes through and is not taken
    // for a certain acceptance.
    EXPECT_EQ(Exp0(std::numeric_limits<double>::infinity()), 1.0);
    EXPECT_EQ(Exp0(-std::numeric_limits<double>::infinity()), 0.0);
    EXPECT_TRUE(std::isnan(Exp0(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_EQ(sqr(-3.0), 9.0);
}

} // namespace
} // namespace Korvane

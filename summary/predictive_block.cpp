/*
 * Simulates one new observation per posterior draw and sets the exact predictive distribution
 * beside it. The variates need only the number of draws; predictiveSummary combines them with mu
 * and sgm, and addExactPredictive then fills in the exact values and blanks averages that estimate
 * nothing.
 */
#include "summary/predictive_block.h"

#include "rng/rnp2to191.h"

#include <limits>
#include <stdexcept>
#include <vector>

namespace Korvane {

std::vector<double> predictiveVariates(std::size_t n)
{
    rnp2to191::RNP2to191 generator;
    // The jump has to precede the first variate, or the sequence would begin on the seed's own
    // stream.
    generator.Jump2toj(predictiveJump);
    std::vector<double> z(n);
    for (double& v : z)
        v = generator.normal();
    return z;
}

PredictiveSummary predictiveSummary(std::span<const double> mu, std::span<const double> sgm,
                                    std::span<const double> z)
{
    // Spare variates are ignored, but with too few the loop below would read past the end of z.
    if (z.size() < mu.size())
        throw std::invalid_argument("predictiveSummary: fewer variates than draws");
    std::vector<double> next(mu.size());
    for (std::size_t i = 0; i < mu.size(); ++i)
        next[i] = z[i] * sgm[i] + mu[i];
    PredictiveSummary s;
    const DerivedWithErrors d = summariseWithErrors(next);
    s.draws = d.summary;
    s.errors = d.errors;
    return s;
}

void addExactPredictive(PredictiveSummary& s, const ExactPosterior& exact)
{
    const auto q = [&exact](double p) { return exact.predictiveQuantile(p); };
    s.exact = {exact.predictiveMean(), std::nullopt, q(0.25), q(0.5), q(0.75), {q(0.025), q(0.975)}};
    // A t with one degree of freedom has no mean, with two no variance: the draws' average
    // and its error estimate nothing then.
    constexpr double none = std::numeric_limits<double>::quiet_NaN();
    if (!s.exact.mean)
        s.draws.mean = none;
    // The predictive sd is left empty above, so mu's sd tells whether a variance exists.
    if (!exact.muSd())
        s.errors.mean = none;
}

} // namespace Korvane

/*
 * Divides the draws of mu among the parts below, inside and above a region, and decides from a 95%
 * interval whether mu lies in it. The same decision rule serves the draws and the exact posterior.
 */
#include "summary/rope_block.h"

#include "summary/derived_draws.h"

namespace Korvane {

RopeSummary ropeSummary(std::span<const double> mu, RopeRange range)
{
    RopeSummary s;
    s.range = range;
    const auto below = [&](double v) { return v < range.low; };
    const auto above = [&](double v) { return v > range.high; };
    // Both ends count as inside, so a draw equal to low or high falls into this share alone.
    const auto inside = [&](double v) { return v >= range.low && v <= range.high; };
    s.pBelow = shareOf(mu, below);
    s.pAbove = shareOf(mu, above);
    s.pInside = shareOf(mu, inside);
    s.mcseBelow = mcseOfShare(mu, below);
    s.mcseInside = mcseOfShare(mu, inside);
    s.mcseAbove = mcseOfShare(mu, above);
    return s;
}

const char* ropeDecision(Interval hdi95, RopeRange range)
{
    // For the region [-0.1, 0.1], the interval [-0.05, 0.08] is inside, [0.2, 0.5] outside and
    // [0.05, 0.3] undecided.
    if (hdi95.lower >= range.low && hdi95.upper <= range.high)
        return "inside";
    if (hdi95.upper < range.low || hdi95.lower > range.high)
        return "outside";
    return "undecided";
}

void addExactRope(RopeSummary& s, const ExactPosterior& exact)
{
    s.exactDecision = ropeDecision({exact.muQuantile(0.025), exact.muQuantile(0.975)}, s.range);
    // Both tails must be set before the inside probability, which is worked out from them.
    s.exactBelow = exact.muBelow(s.range.low);
    s.exactAbove = exact.muAbove(s.range.high);
    // A region in one tail is the difference of two small tail probabilities there, which
    // keeps the digits that 1 - below - above would cancel.
    const double centre = exact.muQuantile(0.5);
    // With P(mu > low) = 0.003 and P(mu > high) = 0.001, for example, 0.002 is left inside.
    if (s.range.low >= centre)
        s.exactInside = exact.muAbove(s.range.low) - s.exactAbove;
    else if (s.range.high <= centre)
        s.exactInside = exact.muBelow(s.range.high) - s.exactBelow;
    else
        s.exactInside = 1.0 - s.exactBelow - s.exactAbove;
}

} // namespace Korvane

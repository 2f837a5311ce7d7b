#pragma once

#include "summary/exact_posterior.h"
#include "summary/posterior_questions.h"
#include "summary/posterior_summary.h"

#include <span>

namespace Korvane {

// mu against a region of practical equivalence [low, high].
struct RopeSummary {
    RopeRange range;
    double pBelow = 0.0;  // mu < low
    double pInside = 0.0; // low <= mu <= high
    double pAbove = 0.0;  // mu > high
    // The Monte Carlo standard errors of the three shares, NaN where a share's indicator
    // never changes.
    double mcseBelow = 0.0;
    double mcseInside = 0.0;
    double mcseAbove = 0.0;
    const char* decision = "";      // from mu's hdi95 of the draws
    const char* exactDecision = ""; // by the same rule on the exact 95% HDI
    double exactBelow = 0.0;
    double exactInside = 0.0;
    double exactAbove = 0.0;
};

// The shares from the first main run's draws.
RopeSummary ropeSummary(std::span<const double> mu, RopeRange range);

// "inside" when mu's hdi95 lies within the region, "outside" when it does not meet it,
// else "undecided".
const char* ropeDecision(Interval hdi95, RopeRange range);

// The exact probabilities and the exact decision: mu's exact posterior is a symmetric t,
// whose 95% HDI is its central 95% interval.
void addExactRope(RopeSummary& s, const ExactPosterior& exact);

} // namespace Korvane

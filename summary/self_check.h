#pragma once

#include <string>
#include <vector>

namespace Korvane {

class ExactPosterior;
struct RunSummary;

// A Monte Carlo value that its exact counterpart contradicts: farther from it than four of
// its Monte Carlo standard errors (and a few ulps, the draws' own rounding), or a share of 0
// or 1 where the exact probability lies more than 10 / N away. Draws far from 0 lie on the
// coarse grid of doubles there, so a share of draws below C is compared with the exact
// probabilities below C -+ an ulp of C. The draws then misrepresent
// the posterior (heavy tails for few observations, far tails), however well the diagnostics
// look.
struct Disagreement {
    std::string quantity; // the field of the Monte Carlo value: "mu.median", "rope.p_inside"
    double monteCarlo = 0.0;
    double exact = 0.0;
    double mcse = 0.0; // NaN for a share of 0 or 1
};

// Every Monte Carlo value of the summary that has both an exact counterpart and a Monte
// Carlo standard error, or is a share, checked against the exact posterior; in the order of
// the summary's fields.
std::vector<Disagreement> monteCarloDisagreements(const RunSummary& summary, const ExactPosterior& exact);

} // namespace Korvane

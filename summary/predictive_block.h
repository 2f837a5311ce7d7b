#pragma once

#include "summary/derived_draws.h"
#include "summary/exact_posterior.h"
#include "summary/posterior_summary.h"

#include <span>

namespace Korvane {

// A new observation: Monte Carlo from one value per draw, mu_i + sgm_i z_i, and the exact
// predictive t beside it (its sd is left empty).
struct PredictiveSummary {
    DerivedSummary draws;
    ExactSummary exact;
};

// The z_i are the program's generator's normal variates on a substream of their own, 2^150
// steps from the seed: 2^50 of the sampler's substreams of 2^100 steps, far beyond any chain.
inline constexpr int predictiveJump = 150;

// From the first main run's draws in iteration order.
PredictiveSummary predictiveSummary(std::span<const double> mu, std::span<const double> sgm);
void addExactPredictive(PredictiveSummary& s, const ExactPosterior& exact);

} // namespace Korvane

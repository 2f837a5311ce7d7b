#pragma once

#include "summary/derived_draws.h"
#include "summary/exact_posterior.h"
#include "summary/posterior_summary.h"

#include <cstddef>
#include <span>
#include <vector>

namespace Korvane {

// A new observation: Monte Carlo from one value per draw, mu_i + sgm_i z_i, and the exact
// predictive t beside it (its sd is left empty).
struct PredictiveSummary {
    DerivedSummary draws;
    DerivedErrors errors;
    ExactSummary exact;
};

// The z_i are the program's generator's normal variates on a substream of their own, 2^150
// steps from the seed: 2^50 of the sampler's substreams of 2^100 steps, far beyond any chain.
inline constexpr int predictiveJump = 150;

// The first n of those variates. They depend on nothing else, so that they may be drawn
// while the sampler runs.
std::vector<double> predictiveVariates(std::size_t n);

// From the first main run's draws in iteration order and the variates: z_i sgm_i + mu_i, as
// the generator's normalMS(mu_i, sgm_i) computes it.
PredictiveSummary predictiveSummary(std::span<const double> mu, std::span<const double> sgm,
                                    std::span<const double> z);
// The exact predictive, and the mean (and its error) left out (NaN) where the predictive t
// has no mean (variance).
void addExactPredictive(PredictiveSummary& s, const ExactPosterior& exact);

} // namespace Korvane

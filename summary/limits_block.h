#pragma once

#include "summary/derived_draws.h"
#include "summary/exact_posterior.h"
#include "summary/posterior_questions.h"

#include <optional>
#include <span>

namespace Korvane {

// The population against specification limits LSL, USL, draw by draw: the fraction
// outside, Phi((LSL - mu) / sgm) + Phi((mu - USL) / sgm), and the capability indices
// Cpk = min(USL - mu, mu - LSL) / (3 sgm) (one side for a one-sided limit) and
// Cp = (USL - LSL) / (6 sgm) (both limits only).
struct LimitsSummary {
    SpecificationLimits limits;
    DerivedSummary fractionOutside;
    double mcseFractionOutside = 0.0;
    DerivedSummary cpk;
    std::optional<DerivedSummary> cp;
    // The Monte Carlo standard errors of the three; mcseFractionOutside is the first's mean's.
    DerivedErrors fractionOutsideErrors;
    DerivedErrors cpkErrors;
    DerivedErrors cpErrors;
    double exactOutside = 0.0; // a new observation outside, under the exact predictive t
};

// From the first main run's draws in iteration order.
LimitsSummary limitsSummary(std::span<const double> mu, std::span<const double> sgm,
                            const SpecificationLimits& limits);
void addExactLimits(LimitsSummary& s, const ExactPosterior& exact);

} // namespace Korvane

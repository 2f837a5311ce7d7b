#pragma once

#include "summary/derived_draws.h"
#include "summary/exact_posterior.h"
#include "summary/posterior_summary.h"

#include <span>

namespace Korvane {

// The effect size delta = (mu - C) / sgm, draw by draw.
struct EffectSize {
    double mean = 0.0;
    double median = 0.0;
    Interval ci95;
    Interval hdi95;
    double pPositive = 0.0; // the share of draws with delta > 0
    DerivedErrors errors;    // of mean, median and ci95
};

// mu against a reference value C: the shares of draws below and above it, the Monte Carlo
// error of the first, and the exact probabilities beside them.
struct ReferenceSummary {
    double value = 0.0;
    double pBelow = 0.0;
    double pAbove = 0.0;
    double mcseP = 0.0;
    EffectSize effectSize;
    double exactBelow = 0.0;
    double exactAbove = 0.0;
};

// From the first main run's draws in iteration order.
ReferenceSummary referenceSummary(std::span<const double> mu, std::span<const double> sgm,
                                  double reference);
void addExactReference(ReferenceSummary& s, const ExactPosterior& exact);

} // namespace Korvane

#pragma once

#include "summary/exact_posterior.h"
#include "summary/limits_block.h"
#include "summary/posterior_questions.h"
#include "summary/predictive_block.h"
#include "summary/reference_block.h"
#include "summary/rope_block.h"

#include <optional>
#include <span>

namespace Korvane {

// The answers to the questions asked of the posterior, each empty when not asked; the
// predictive block is always there.
struct QuestionBlocks {
    std::optional<ReferenceSummary> reference;
    std::optional<RopeSummary> rope;
    std::optional<LimitsSummary> limits;
    PredictiveSummary predictive;
};

// The Monte Carlo answers from the first main run's draws in iteration order, the blocks
// worked out beside each other; z are the predictive block's variates (predictiveVariates).
QuestionBlocks answerQuestions(std::span<const double> mu, std::span<const double> sgm,
                               const PosteriorQuestions& questions, std::span<const double> z);

// The exact answers, and the region's decision from mu's hdi95.
void addExactAnswers(QuestionBlocks& blocks, const ExactPosterior& exact, Interval muHdi95);

} // namespace Korvane

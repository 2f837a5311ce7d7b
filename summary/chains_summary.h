#pragma once

#include "summary/posterior_questions.h"
#include "summary/posterior_summary.h"
#include "summary/question_blocks.h"

namespace Korvane {

// The Monte Carlo part of the summary: both parameters and the answers to the questions.
struct ChainsSummary {
    ParameterSummary mu;
    ParameterSummary sgm;
    QuestionBlocks answers;
};

// The summary's one entry: every piece of it, the convergence diagnostics of all chains, the
// first chain's errors and intervals, the predictive variates and the questions' answers,
// worked out at the same time on the run's scheduler. The answers come from the first chains
// in iteration order; the drawing and the exact posterior are left for the caller.
ChainsSummary summariseChains(const ParameterDraws& mu, const ParameterDraws& sgm,
                              const PosteriorQuestions& questions);

} // namespace Korvane

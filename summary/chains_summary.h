#pragma once

#include "analysis/analysis_run.h"
#include "analysis/misread_number.h"
#include "summary/posterior_questions.h"
#include "summary/posterior_summary.h"
#include "summary/question_blocks.h"
#include "summary/summary_json.h"

#include <optional>
#include <span>
#include <string>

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

// The default drawing of one parameter, empty when it was refused.
struct Drawing {
    std::optional<double> kernelWidth;
    std::optional<double> mode;
};

// What the summary tells of the run beside its draws.
struct SummaryRun {
    const std::string& dataPath;
    std::span<const double> observations;
    const AnalysisResult& analysis;
    int chains; // the first among them
    Drawing mu;
    Drawing sgm;
    const std::optional<MisreadNumber>& firstMisread;
};

// The whole summary: the run, its Monte Carlo part, and the exact posterior with its answers
// beside them.
RunSummary summariseRun(const SummaryRun& run, const ChainsSummary& draws);

} // namespace Korvane

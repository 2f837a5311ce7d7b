#pragma once

#include "analysis/analysis_run.h"
#include "analysis/misread_number.h"
#include "summary/posterior_summary.h"
#include "summary/question_blocks.h"
#include "batch/batch_options.h"
#include "batch/extra_chains.h"

#include <future>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Korvane::batch {

// The chains after the first and, when a summary is asked for, the Monte Carlo part of
// it for both parameters.
struct SummaryDraws {
    std::vector<MainChain> extraChains;
    ParameterSummary mu;
    ParameterSummary sgm;
    QuestionBlocks answers; // their Monte Carlo part
};

// The questions of --reference, --rope and --limits need the summary or its table: a
// warning on `err` when neither was asked for.
void warnOfUnansweredQuestions(const BatchOptions& options, std::ostream& err);

// Waits for the further chains and works out the diagnostics of all chains on a thread of its
// own, from the first main run's draws as soon as the run has ended, so that this goes on
// while the analysis sorts the posterior sample store; the first chain's summary sorts its own
// copies of the draws meanwhile. Only where a draw is zero does it wait for storeSorted, and
// then it is never worked out when that promise is broken. `extra` and the store must stay as
// they are until the result has been taken.
std::future<SummaryDraws> startSummaryDraws(const BatchOptions& options,
                                            std::shared_ptr<const MainChain> first,
                                            ExtraChains& extra,
                                            std::shared_future<void> storeSorted,
                                            std::shared_future<std::vector<double>> predictive);

// The predictive block's variates, drawn on a thread of their own; started once the main run
// has ended, since a thread beside the sampler slows it more than the work after it. Not
// drawn when no summary is asked for.
std::shared_future<std::vector<double>> startPredictiveVariates(const BatchOptions& options);

// The default drawing of one parameter, empty when it was refused.
struct Drawing {
    std::optional<double> kernelWidth;
    std::optional<double> mode;
};

// What the summary and the draws are made of, once the report is complete.
struct FinishedRun {
    const std::string& dataPath;
    std::span<const double> observations;
    const AnalysisResult& analysis;
    const SummaryDraws& draws;
    Drawing mu;
    Drawing sgm;
    const std::optional<MisreadNumber>& firstMisread;
};

// Writes the --summary and --draws files that `options` asks for, announcing each saved
// one on `messages`; "-" writes to `standardOutput`, and so does --table. Failures go to `err`; returns false
// after one.
bool writeSummaryOutputs(const BatchOptions& options, const FinishedRun& run,
                         std::ostream& standardOutput, std::ostream& messages, std::ostream& err);

} // namespace Korvane::batch

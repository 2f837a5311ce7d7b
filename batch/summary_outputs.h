#pragma once

#include "analysis/analysis_run.h"
#include "analysis/misread_number.h"
#include "summary/chains_summary.h"
#include "batch/batch_options.h"
#include "batch/extra_chains.h"

#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Korvane::batch {

// The chains after the first and, when a summary is asked for, the Monte Carlo part of
// it for both parameters.
struct SummaryDraws {
    std::vector<MainChain> extraChains;
    ChainsSummary summary;
};

// The questions of --reference, --rope and --limits need the summary or its table: a
// warning on `err` when neither was asked for.
void warnOfUnansweredQuestions(const BatchOptions& options, std::ostream& err);

// Waits for the further chains and, when the summary or its table is asked for, works out
// the summary's Monte Carlo part from all chains: the first is the analysis's main run, in
// iteration order and as sorted for the report (sortedMu, sortedSgm).
SummaryDraws summaryDraws(const BatchOptions& options, const AnalysisResult& analysis,
                          std::span<const double> sortedMu, std::span<const double> sortedSgm,
                          ExtraChains& extra);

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

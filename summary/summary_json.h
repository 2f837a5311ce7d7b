#pragma once

#include "analysis/analysis_run.h"
#include "analysis/misread_number.h"
#include "summary/posterior_summary.h"
#include "summary/question_blocks.h"
#include "summary/self_check.h"

#include <string>
#include <vector>

namespace Korvane {

// What the summary document holds, in the observations' units.
struct RunSummary {
    std::string version;
    std::string dataPath;
    int n = 0;
    double dataMean = 0.0;
    double dataSd = 0.0;
    std::vector<TuningStage> tuning;
    int iterations = 0;
    int chains = 0;
    double widthMu = 0.0;
    double widthSgm = 0.0;
    double rateMu = 0.0;
    double rateSgm = 0.0;
    bool standardised = false;
    ParameterSummary mu;
    ParameterSummary sgm;
    QuestionBlocks answers;
    // Observations that were most likely misread; the document has "warnings" only when
    // there are any.
    std::vector<MisreadNumber> warnings;
    // Monte Carlo values that the exact posterior contradicts; warnings too.
    std::vector<Disagreement> disagreements;
};

// The summary as one JSON document ending in a line feed: every double in the shortest
// decimal form that reads back exactly, null for one that is not finite or does not exist.
// Bytes of the path that are no UTF-8 become U+FFFD.
std::string summaryJson(const RunSummary& summary);

} // namespace Korvane

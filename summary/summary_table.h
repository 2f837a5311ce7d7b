#pragma once

#include "summary/summary_json.h"

#include <string>

namespace Korvane {

// The summary for a person at a terminal, in UTF-8: one row per quantity (mean, MCSE, sd,
// 2.5%, median, 97.5%, the effective sample sizes, R-hat and the exact 95% interval beside
// them), then the probabilities of the questions asked, Monte Carlo beside exact. The columns
// are aligned by characters; "—" stands for a number that does not exist.
std::string summaryTable(const RunSummary& summary);

} // namespace Korvane

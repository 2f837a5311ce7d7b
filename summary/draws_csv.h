#pragma once

#include "summary/convergence_diagnostics.h"

#include <functional>
#include <string_view>

namespace Korvane {

// Receives the text of a file piece by piece; may throw to stop the writing.
using TextSink = std::function<void(std::string_view)>;

// The draws as CSV with the header "chain,iteration,mu,sgm", chain and iteration counted
// from 1, chain by chain, LF line ends, each number in its shortest exact form. mu and sgm
// list the same chains.
void writeDrawsCsv(ChainSet mu, ChainSet sgm, const TextSink& write);

} // namespace Korvane

#pragma once

#include <span>
#include <vector>

namespace Korvane {

// The values in ascending order, sorted on the run's scheduler in as many parts as `threads`
// (0: the thread budget) can share: they are spread over buckets of equal width between the
// smallest and the largest, in one pass, and the buckets are sorted at the same time. Equal
// values compare equal, so the result is std::sort's wherever no two values are equal but
// differ in their bits (+0.0 and -0.0). No value may be NaN.
std::vector<double> parallelSorted(std::span<const double> values, unsigned threads = 0);

// Sorts a chain's draws ascending as the report has always had them. -0 and +0 compare
// equal, and the report's quicksort (cmmn::qSort) leaves them in an order of its own: where
// both are drawn that sort is kept; elsewhere every sort gives the same bits, and
// parallelSorted is the faster. No value may be NaN.
void sortDraws(std::vector<double>& draws);

} // namespace Korvane

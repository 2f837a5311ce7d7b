#pragma once

#include <span>

namespace Korvane {

// Sorts ascending with up to `threads` threads: pieces are sorted at the same time, then
// merged pairwise, the pairs of a round at the same time. Equal values compare equal, so
// the result is std::sort's wherever no two values are equal but differ in their bits
// (+0.0 and -0.0). Where no thread can be had, the calling thread does that piece of work.
void parallelSort(std::span<double> values, unsigned threads);

} // namespace Korvane

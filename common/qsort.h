#pragma once

#include <span>

namespace cmmn {

// Sorts d[Lb] to d[Ub], both included, ascending and in place: middle-element pivot, a
// partition that stops at elements equal to it (so runs of equal values split in halves),
// recursion into the left part only. d must hold index Ub.
void qSort(std::span<double> d, int Lb, int Ub) noexcept;

} // namespace cmmn

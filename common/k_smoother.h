#pragma once

#include <span>

namespace cmmn {

// Gaussian kernel density estimate at x from the first N samples, with the kernel cut
// off strictly beyond sgm * 4.0 and not renormalised. Terms are added in index order.
double k_smoother(double x, std::span<const double> samples, int N, double sgm) noexcept;

// v * v; kept for the namespace's completeness.
inline double sqr(double v) noexcept { return v * v; }

} // namespace cmmn

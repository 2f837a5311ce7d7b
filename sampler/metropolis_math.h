#pragma once

#include <cmath>

namespace Korvane {

inline double sqr(double v) noexcept { return v * v; }

// The Metropolis acceptance probability min(1, exp(v)) of a log ratio v; the
// exponential is not evaluated for v > 0, and a NaN gives NaN, which never accepts.
inline double Exp0(double v) noexcept { return v > 0.0 ? 1.0 : std::exp(v); }

} // namespace Korvane

/*
 * Sums Gaussian terms of the samples near x and scales the sum to a density.
 */
#include "common/k_smoother.h"

#include <cmath>
#include <cstdlib>

namespace cmmn {

double k_smoother(double x, std::span<const double> samples, int N, double sgm) noexcept
{
    double S = 0.0;
    if (N >= 1) {
        const double c = sgm * 4.0;
        for (int i = 0; i < N; ++i) {
            const double d = x - samples[static_cast<std::size_t>(i)];
            if (std::fabs(d) < c) {
                const double z = d / sgm;
                S += std::exp((z * z) * (-0.5));
            }
        }
    }
    // atan(1) is pi/4, so r is sqrt(2 * pi), about 2.5066.
    const double r = std::sqrt((std::atan(1.0) * 2.0) * 4.0);
    // With N == 0 this is 0.0 / 0.0, so the result is NaN.
    return S / (r * (static_cast<double>(N) * sgm));
}

} // namespace cmmn

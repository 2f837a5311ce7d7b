#pragma once

#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

namespace Korvane::testing {

// A stationary AR(1) chain with unit variance: x(t) = rho x(t-1) + sqrt(1 - rho^2) e(t),
// whose autocorrelations (rho^k) and effective sample size are known in closed form.
inline std::vector<double> ar1(double rho, std::size_t n, unsigned seed)
{
    std::mt19937_64 engine(seed);
    std::normal_distribution<double> e;
    std::vector<double> x(n);
    double v = e(engine);
    for (double& out : x) {
        v = rho * v + std::sqrt(1.0 - rho * rho) * e(engine);
        out = v;
    }
    return x;
}

} // namespace Korvane::testing

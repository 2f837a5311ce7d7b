#include "rng/rnp2to191.h"

#include <cmath>

namespace rnp2to191 {

namespace {

struct PolarPair {
    double x;
    double y;
    double f;
};

// Marsaglia-Bray polar method. q = 0 is rejected as well as q >= 1: its factor f
// would be infinite.
PolarPair polarDraw(RNP2to191& g) noexcept
{
    for (;;) {
        const double x = g.uni() * 2.0 - 1.0;
        const double y = g.uni() * 2.0 - 1.0;
        const double q = y * y + x * x;
        if (q >= 1.0 || q <= 0.0) continue;
        const double f = std::sqrt((std::log(q) * -2.0) / q);
        return {x, y, f};
    }
}

} // namespace

// The second value of the pair is dropped, not cached, so that each call's uniforms
// depend only on the generator's state.
double RNP2to191::normal() noexcept
{
    const PolarPair p = polarDraw(*this);
    return p.f * p.x;
}

double RNP2to191::normalMS(double m, double s) noexcept
{
    const double x = normal();
    return x * s + m;
}

void RNP2to191::normalPair(double& n1, double& n2) noexcept
{
    const PolarPair p = polarDraw(*this);
    n1 = p.f * p.x;
    n2 = p.f * p.y;
}

void RNP2to191::normalPair_r(double& n1, double& n2, double r) noexcept
{
    double z1 = 0.0;
    double z2 = 0.0;
    normalPair(z1, z2);
    n1 = z1;
    n2 = std::sqrt(1.0 - r * r) * z2 + z1 * r;
}

} // namespace rnp2to191

/*
 * Normal variates in pairs from one polar draw, independent or with correlation r.
 */
#include "rng/rnp2to191.h"

#include <cmath>

namespace rnp2to191 {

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
    // Needs |r| <= 1, else n2 is NaN; r = 0.6 gives 0.8 z2 + 0.6 z1.
    n2 = std::sqrt(1.0 - r * r) * z2 + z1 * r;
}

} // namespace rnp2to191

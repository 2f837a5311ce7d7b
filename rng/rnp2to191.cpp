#include "rng/rnp2to191.h"

#include <cmath>

namespace rnp2to191 {

// The scratch slots are zeroed only so that copying a new generator reads no
// indeterminate value; uni writes each of them before reading it.
RNP2to191::RNP2to191() noexcept
    : comp1{3, 2, 1, 0}, comp2{6, 5, 4, 0}, m1{0}, m2{0}, norm{0.0}, uMax{0.0}
{
    SetCoeff();
}

void RNP2to191::SetCoeff() noexcept
{
    m1 = 4294967087;
    m2 = 4294944443;
    const double P = std::pow(2.0, 32.0);
    // The normaliser of the published generator is 1/(m1 + 1); uMax stands in for z = 0.
    norm = 1.0 / (P - 208.0);
    uMax = (P - 209.0) / (P - 208.0);
}

double RNP2to191::uni() noexcept
{
    comp1[3] = comp1[2];
    comp1[2] = comp1[1];
    comp1[1] = comp1[0];
    comp2[3] = comp2[2];
    comp2[2] = comp2[1];
    comp2[1] = comp2[0];

    // Every product is below 2^53 and C++ remainders take the sign of the dividend,
    // so one correction brings each value into [0, m).
    std::int64_t p1 = (1403580 * comp1[2] - 810728 * comp1[3]) % m1;
    if (p1 < 0) p1 += m1;
    comp1[0] = p1;

    std::int64_t p2 = (527612 * comp2[1] - 1370589 * comp2[3]) % m2;
    if (p2 < 0) p2 += m2;
    comp2[0] = p2;

    std::int64_t z = (p1 - p2) % m1;
    if (z < 0) z += m1;

    // One multiplication, never a division: z / (m1 + 1) differs in the last bit.
    if (z > 0) return norm * static_cast<double>(z);
    return uMax;
}

} // namespace rnp2to191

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

} // namespace rnp2to191

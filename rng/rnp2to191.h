#pragma once

#include <cmath>
#include <cstdint>

namespace rnp2to191 {

// The combined multiple recursive generator MRG32k3a in exact signed 64-bit arithmetic,
// always started from the same seed; streams are separated only by jump-ahead.
class RNP2to191 {
public:
    // comp[0] is the newest value, comp[2] the oldest; comp[3] is the scratch slot of one step.
    std::int64_t comp1[4];
    std::int64_t comp2[4];
    std::int64_t m1;
    std::int64_t m2;
    double norm;
    double uMax;

    RNP2to191() noexcept;

    void SetCoeff() noexcept;
    // The next uniform number, strictly between 0 and 1. Defined here, as are normal() and
    // normalMS(), so that a generator that is a local variable of a loop keeps its state in
    // registers there rather than in memory.
    double uni() noexcept;

    // Advances by 2^j steps; a no-op for j < 1.
    void Jump2toj(int j) noexcept;
    // (A * B) mod M in [0, M), exact for 0 <= A, B < 2^32 and 0 < M < 2^61.
    std::int64_t MultDivModP(std::int64_t A, std::int64_t B, std::int64_t M) const noexcept;
    // a mod m in [0, m) for m > 0.
    std::int64_t DivModP(std::int64_t a, std::int64_t m) const noexcept;

    double normal() noexcept;
    double normalMS(double m, double s) noexcept;
    void normalPair(double& n1, double& n2) noexcept;
    void normalPair_r(double& n1, double& n2, double r) noexcept;

    // Gamma variate of shape a and scale b; throws std::runtime_error for a <= 0 or b <= 0.
    double gamma(double a, double b);
    double beta(double a, double b);
};

inline double RNP2to191::uni() noexcept
{
    // The moduli and the normaliser that SetCoeff() gives m1, m2, norm and uMax, as constants,
    // so that the remainders need no division instruction. The normaliser of the published
    // generator is 1/(m1 + 1); uMax stands in for z = 0.
    constexpr std::int64_t M1 = 4294967087;
    constexpr std::int64_t M2 = 4294944443;
    constexpr double P = 4294967296.0;
    constexpr double Norm = 1.0 / (P - 208.0);
    constexpr double UMax = (P - 209.0) / (P - 208.0);

    const std::int64_t newest1 = comp1[0];
    const std::int64_t middle1 = comp1[1];
    const std::int64_t oldest1 = comp1[2];
    const std::int64_t newest2 = comp2[0];
    const std::int64_t middle2 = comp2[1];
    const std::int64_t oldest2 = comp2[2];

    // Every product is below 2^53 and C++ remainders take the sign of the dividend,
    // so one correction brings each value into [0, m).
    std::int64_t p1 = (1403580 * middle1 - 810728 * oldest1) % M1;
    if (p1 < 0) p1 += M1;
    std::int64_t p2 = (527612 * newest2 - 1370589 * oldest2) % M2;
    if (p2 < 0) p2 += M2;

    comp1[3] = oldest1;
    comp1[2] = middle1;
    comp1[1] = newest1;
    comp1[0] = p1;
    comp2[3] = oldest2;
    comp2[2] = middle2;
    comp2[1] = newest2;
    comp2[0] = p2;

    std::int64_t z = (p1 - p2) % M1;
    if (z < 0) z += M1;

    // One multiplication, never a division: z / (m1 + 1) differs in the last bit.
    if (z > 0) return Norm * static_cast<double>(z);
    return UMax;
}

// Marsaglia-Bray polar method: the pair (x, y) and the factor f of both normal variates.
// q = 0 is rejected as well as q >= 1: its factor f would be infinite.
struct PolarPair {
    double x;
    double y;
    double f;
};

inline PolarPair polarDraw(RNP2to191& g) noexcept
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

// The second value of the pair is dropped, not cached, so that each call's uniforms
// depend only on the generator's state.
inline double RNP2to191::normal() noexcept
{
    const PolarPair p = polarDraw(*this);
    return p.f * p.x;
}

inline double RNP2to191::normalMS(double m, double s) noexcept
{
    const double x = normal();
    return x * s + m;
}

// v * v; nothing calls it.
inline double sqr(double v) noexcept { return v * v; }

} // namespace rnp2to191

#pragma once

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
    // The next uniform number, strictly between 0 and 1.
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

// v * v; nothing calls it.
inline double sqr(double v) noexcept { return v * v; }

} // namespace rnp2to191

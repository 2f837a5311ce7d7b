#include "rng/rnp2to191.h"

namespace rnp2to191 {

namespace {

using Matrix = std::int64_t[3][3];

// A <- A * A modulo m, entry by entry, each sum reduced after every term.
void squareModP(const RNP2to191& g, Matrix& A, std::int64_t m) noexcept
{
    Matrix P;
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 3; ++k) {
            std::int64_t sum = 0;
            for (int l = 0; l < 3; ++l) {
                const std::int64_t t = g.MultDivModP(A[i][l], A[l][k], m);
                sum = (t + sum) % m;
                if (sum < 0) sum += m;
            }
            P[i][k] = sum;
        }
    }
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            A[i][k] = P[i][k];
}

// x <- x * A modulo m, for the row vector x[0..2], newest value first.
void applyModP(const RNP2to191& g, std::int64_t* x, const Matrix& A, std::int64_t m) noexcept
{
    const std::int64_t s0 = x[0];
    const std::int64_t s1 = x[1];
    const std::int64_t s2 = x[2];
    for (int k = 0; k < 3; ++k) {
        x[k] = g.MultDivModP(s0, A[0][k], m);
        x[k] = (g.MultDivModP(s1, A[1][k], m) + x[k]) % m;
        if (x[k] < 0) x[k] += m;
        x[k] = (g.MultDivModP(s2, A[2][k], m) + x[k]) % m;
        if (x[k] < 0) x[k] += m;
    }
}

void jumpComponent(const RNP2to191& g, std::int64_t* x, Matrix& A, std::int64_t m, int j) noexcept
{
    for (int n = 0; n < j; ++n)
        squareModP(g, A, m);
    applyModP(g, x, A, m);
}

} // namespace

// The power is rebuilt on every call rather than cached, so that a generator stays a
// plain value whose state is its six numbers.
void RNP2to191::Jump2toj(int j) noexcept
{
    if (j < 1) return;

    Matrix A1 = {
        {0, 1, 0},
        {1403580, 0, 1},
        {m1 - 810728, 0, 0},
    };
    jumpComponent(*this, comp1, A1, m1, j);

    Matrix A2 = {
        {527612, 1, 0},
        {0, 0, 1},
        {m2 - 1370589, 0, 0},
    };
    jumpComponent(*this, comp2, A2, m2, j);
}

// Splitting both operands at bit 31 keeps every partial product within 2^62.
std::int64_t RNP2to191::MultDivModP(std::int64_t A, std::int64_t B, std::int64_t M) const noexcept
{
    constexpr std::int64_t two31 = 2147483648;
    constexpr std::int64_t two62 = 4611686018427387904;

    const std::int64_t a1 = A / two31;
    const std::int64_t a0 = A % two31;
    const std::int64_t b1 = B / two31;
    const std::int64_t b0 = B % two31;

    const std::int64_t t11 = (b1 * a1 * two62) % M;
    std::int64_t t10 = (b1 * a0 * two31) % M;
    if (t10 < 0) t10 += M;
    std::int64_t t01 = (b0 * a1 * two31) % M;
    if (t01 < 0) t01 += M;
    std::int64_t t00 = (b0 * a0) % M;
    if (t00 < 0) t00 += M;

    std::int64_t r = (t00 + t01 + t10 + t11) % M;
    if (r < 0) r += M;
    return r;
}

std::int64_t RNP2to191::DivModP(std::int64_t a, std::int64_t m) const noexcept
{
    std::int64_t r = a % m;
    if (r < 0) r += m;
    return r;
}

} // namespace rnp2to191

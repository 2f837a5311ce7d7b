/*
 * Checks that Jump2toj(j) moves the generator as far as 2^j single draws would, and that the
 * modular arithmetic helpers give exact residues. Small jumps are compared with real stepping;
 * large ones, which cannot be stepped through, with known states and with each other. The helpers
 * are checked against hand-worked residues, and the product also against 128-bit arithmetic.
 */
#include "rng/rnp2to191.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

namespace {

using rnp2to191::RNP2to191;

// Compares all six state words; j only labels the failure messages.
void expectSameState(const RNP2to191& a, const RNP2to191& b, int j)
{
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(a.comp1[i], b.comp1[i]) << "j = " << j << ", comp1[" << i << "]";
        EXPECT_EQ(a.comp2[i], b.comp2[i]) << "j = " << j << ", comp2[" << i << "]";
    }
}

TEST(JumpAhead, KnownStatesAfterWholeMultiplesOf2To100)
{
    struct Case {
        int jumps;
        std::int64_t comp1[3];
        std::int64_t comp2[3];
        double next[3];
        // How many entries of next are checked; the zeros after them are fillers.
        int nextCount;
    };
    const Case cases[] = {
        {1,
         {650867096, 1618190234, 1893178227},
         {730148091, 871497593, 559115736},
         {0.3577674842475999, 0.9379366408313675, 0.03314563955513133},
         3},
        {2,
         {3000125936, 776714347, 3073084555},
         {4145425573, 291596750, 905589502},
         {0.3564219300485592, 0.0, 0.0},
         1},
    };
    for (const Case& c : cases) {
        RNP2to191 g;
        for (int k = 0; k < c.jumps; ++k)
            g.Jump2toj(100);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(g.comp1[i], c.comp1[i]) << c.jumps << " jumps, comp1[" << i << "]";
            EXPECT_EQ(g.comp2[i], c.comp2[i]) << c.jumps << " jumps, comp2[" << i << "]";
        }
        for (int i = 0; i < c.nextCount; ++i)
            EXPECT_EQ(g.uni(), c.next[i]) << c.jumps << " jumps, draw " << i + 1;
    }
}

TEST(JumpAhead, TwoJumpsOf2To100EqualOneOf2To101)
{
    RNP2to191 twice;
    twice.Jump2toj(100);
    twice.Jump2toj(100);
    RNP2to191 once;
    // 2^100 + 2^100 = 2^101, so one jump must land where the two did.
    once.Jump2toj(101);
    expectSameState(twice, once, 101);
}

TEST(JumpAhead, MatchesStepByStepDrawsForSmallPowers)
{
    // From the seed and from a state away from it, so that no entry of the seed hides a fault.
    for (int offset : {0, 37}) {
        RNP2to191 start;
        for (int i = 0; i < offset; ++i)
            start.uni();
        // Starts at 1 because a power of 0 is not a single step here: the next test requires
        // Jump2toj(0) to move nothing.
        for (int j = 1; j <= 16; ++j) {
            RNP2to191 stepped = start;
            for (long n = 0; n < (1L << j); ++n)
                stepped.uni();
            RNP2to191 jumped = start;
            jumped.Jump2toj(j);
            expectSameState(jumped, stepped, j);
            EXPECT_EQ(jumped.uni(), stepped.uni()) << "offset " << offset << ", j = " << j;
        }
    }
}

TEST(JumpAhead, NonPositivePowersLeaveTheStateAlone)
{
    for (int j : {0, -5, INT_MIN}) {
        RNP2to191 g;
        // Moves off the seed first, so that a call which reset the generator would be noticed.
        g.uni();
        RNP2to191 reference = g;
        g.Jump2toj(j);
        expectSameState(g, reference, j);
        EXPECT_EQ(g.uni(), reference.uni()) << "j = " << j;
    }
}

// A reference product through a 128-bit integer, an independent route to the same residue.
std::int64_t wideProductMod(std::int64_t a, std::int64_t b, std::int64_t m)
{
    // Operands must not be negative, as the cast to unsigned would turn them into huge values. The
    // wide type is needed because (2^32 - 1)^2 is above the signed 64-bit limit of 2^63 - 1.
    __extension__ typedef unsigned __int128 u128;
    return static_cast<std::int64_t>(static_cast<u128>(a) * static_cast<u128>(b)
                                     % static_cast<u128>(m));
}

TEST(MultDivModP, ExactProductsModuloAcrossTheSplitAtBit31)
{
    const RNP2to191 g;
    const std::int64_t two31 = std::int64_t{1} << 31;
    const std::int64_t two32 = std::int64_t{1} << 32;
    struct Case {
        std::int64_t A;
        std::int64_t B;
        std::int64_t M;
        std::int64_t expected;
    };
    // (2^32 - 1) is 22852 modulo m2, and 22852^2 = 522213904 is already below m2.
    const Case known[] = {
        {g.m1 - 1, g.m1 - 1, g.m1, 1},
        {two32 - 1, two32 - 1, g.m2, 522213904},
        {0, two32 - 1, g.m1, 0},
        {1, g.m2 - 1, g.m2, g.m2 - 1},
    };
    for (const Case& c : known)
        EXPECT_EQ(g.MultDivModP(c.A, c.B, c.M), c.expected) << c.A << " * " << c.B << " mod " << c.M;

    // The values surround 2^31, where the product is split, and 2^32 - 1 exceeds both m1 and m2,
    // so operands that are not yet reduced are covered too.
    const std::int64_t operands[] = {0,         1,         2,         1403580,     two31 - 1,
                                     two31,     two31 + 1, g.m2 - 1,  g.m1 - 810728, g.m1 - 1,
                                     two32 - 1};
    // The modulus 3 is far below most operands, while 2^61 - 1 is far above them all, yet still
    // below the largest products.
    const std::int64_t moduli[] = {g.m1, g.m2, 3, (std::int64_t{1} << 61) - 1};
    for (std::int64_t M : moduli)
        for (std::int64_t A : operands)
            for (std::int64_t B : operands)
                EXPECT_EQ(g.MultDivModP(A, B, M), wideProductMod(A, B, M))
                    << A << " * " << B << " mod " << M;
}

TEST(DivModP, ReducesIntoTheNonNegativeRange)
{
    const RNP2to191 g;
    struct Case {
        std::int64_t a;
        std::int64_t m;
        std::int64_t expected;
    };
    // The % operator keeps the sign of the dividend, so a negative remainder needs the modulus
    // added: -7 % 3 is -1, which becomes 2. An exact multiple such as -m1 must give 0 and not m1.
    const Case cases[] = {
        {-1, g.m1, g.m1 - 1},
        {0, g.m1, 0},
        {g.m1, g.m1, 0},
        {-g.m1, g.m1, 0},
        {-g.m1 - 5, g.m1, g.m1 - 5},
        {g.m2 + 7, g.m2, 7},
        {-7, 3, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(g.DivModP(c.a, c.m), c.expected) << c.a << " mod " << c.m;
}

} // namespace

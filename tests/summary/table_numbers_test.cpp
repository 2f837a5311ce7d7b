// The table's numbers, written by hand from the values' exact decimal expansions.
#include "summary/table_numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace Korvane {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(TableNumbers, MonteCarloValuesShowTheDigitsTheirErrorSupports)
{
    struct Case {
        double value;
        double error;
        const char* shown;
        const char* errorShown;
    };
    for (const Case& c : {
             // Two significant digits of the error, the value to the same place.
             Case{52.36594904522854, 0.000771, "52.36595", "0.00077"},
             Case{0.001288228462, 0.00128, "0.0013", "0.0013"},
             Case{-9.522135690712732, 1.398, "-9.5", "1.4"},
             Case{123456.7, 347.0, "123460", "350"},
             // Rounding that carries into the next power of 10.
             Case{0.099996, 0.00012, "0.10000", "0.00012"},
             // Exponent form below 1e-4, as for the far tail of a fraction outside.
             Case{1.1505556134667447e-46, 1.1505556134667447e-46, "1.2e-46", "1.2e-46"},
             Case{6.4e-5, 6.4e-5, "6.4e-05", "6.4e-05"},
             Case{1e300, 3e297, "1.0000e+300", "3.0e+297"},
             // No digit beyond what the double holds: near 1e12 doubles are 2^-13 apart.
             Case{1e12 + 0x1p-13, 2.1e-6, "1000000000000.0001", "2.1e-06"},
             // A subnormal holds three digits here (3e-322 is 61 times the smallest), one at 1e-323.
             Case{3e-322, 1e-323, "3.01e-322", "1e-323"},
             // Zero to the place of its error, or plain where that is below 1e-4.
             Case{0.0, 0.0012, "0.0000", "0.0012"},
             Case{0.0, 5e-126, "0", "5.0e-126"},
             Case{nan, 0.1, "—", "0.10"},
             Case{1.5, nan, "1.50", "—"},
         }) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(monteCarloText(c.value, c.error, -2), c.shown);
        EXPECT_EQ(errorText(c.error), c.errorShown);
    }
}

TEST(TableNumbers, ExactValuesHaveSixDigitsAndSharesTheirResolution)
{
    struct Case {
        double value;
        int place;
        const char* shown;
    };
    for (const Case& c : {Case{0.0011202801234, 0, "0.00112028"}, Case{0.998880112, 0, "0.998880"},
                          Case{2.18e-9, 0, "2.18000e-09"}, Case{52.594312, 0, "52.5943"},
                          // Finer where the draws beside show more decimals, far from 0.
                          Case{1e12 + 0.5, -4, "1000000000000.5000"}, Case{52.594312, -5, "52.59431"},
                          Case{4.9406564584124654e-324, 0, "5e-324"}, Case{nan, 0, "—"}}) {
        EXPECT_EQ(exactText(c.value, c.place), c.shown) << c.value;
    }
    struct Share {
        double share;
        double error;
        const char* shown;
    };
    for (const Share& s : {Share{0.0, nan, "< 1e-05"}, Share{1.0, nan, "> 0.99999"},
                           Share{0.87845, 0.0021, "0.8784"}, Share{6.4e-5, 6.4e-5, "6.4e-05"},
                           Share{0.25, nan, "0.2500"}}) {
        EXPECT_EQ(shareText(s.share, s.error, 100000), s.shown) << s.share;
    }
}

} // namespace
} // namespace Korvane

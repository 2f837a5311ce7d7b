/*
 * Checks how doubles and integers become report text. formatGeneral gives up to 15 significant
 * digits and switches to E notation for large and small magnitudes, while formatFixed gives a set
 * number of decimals. Both take the decimal separator and the names for NaN and the infinities
 * from a RegionalSymbols object. alignRight then pads finished text, so the last tests chain it
 * behind formatGeneral. The tables hold literal expected strings, which pin rounding, sign and
 * notation to the character.
 */
#include "analysis/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace Korvane {
namespace {

// A reference bound during static initialisation, before a test body uses it.
const RegionalSymbols& plain = RegionalSymbols::invariant();

struct GeneralCase {
    double value;
    const char* expected;
};

// Plain notation covers decimal exponents from -4 to 14: 0.0001 and 123456789012345 stay plain,
// while 0.00001 turns into 1E-05 and 1e15 into 1E+15. Trailing zeros go, the exponent has a sign
// and at least two digits, and negative zero loses its minus.
TEST(GeneralFormat, ReproducesTheDocumentedExamples)
{
    const GeneralCase cases[] = {
        {0.1, "0.1"},
        {2.5, "2.5"},
        {100.0, "100"},
        {1.0 / 3.0, "0.333333333333333"},
        {2.0 / 3.0, "0.666666666666667"},
        {0.0001, "0.0001"},
        {0.00001, "1E-05"},
        {1.234e-5, "1.234E-05"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E+15"},
        {1.5e20, "1.5E+20"},
        {-0.0, "0"},
        {0.0, "0"},
        // Echoes of data lines "1.50", "+1.5" and "1e3".
        {1.50, "1.5"},
        {1e3, "1000"},
        {12345678901.0, "12345678901"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatGeneral(c.value, plain), c.expected) << c.value;
}

// Rounding has to start from the exact binary value. 1.103660814341425e17 is really
// 110366081434142496, so the digits after the 15th are 496, less than half of 1000, and the result
// ends in 142. Rounding its 17-digit form, which ends in 50, would wrongly give 143. The notation
// is picked after rounding: 999999999999999.5 carries to 1E+15, although it lies below 1e15.
TEST(GeneralFormat, RoundsTheExactValueToFifteenDigitsHalvesAwayFromZero)
{
    const GeneralCase cases[] = {
        // Exact halves at the 16th digit go up.
        {123456789012344.5, "123456789012345"},
        {-123456789012344.5, "-123456789012345"},
        // The 17-digit forms of these end in "50"; the exact values lie below and above
        // the half: 81536214903.326049804…, 110366081434142496, 668902524318885504,
        // 133297733683779502080.
        {81536214903.32605, "81536214903.326"},
        {1.103660814341425e17, "1.10366081434142E+17"},
        {6.689025243188855e17, "6.68902524318886E+17"},
        {1.332977336837795e20, "1.3329773368378E+20"},
        {0.1 + 0.2, "0.3"},
        // Rounding carries into a new digit and may change the notation.
        {999999999999999.5, "1E+15"},
        {99999999999999.99, "100000000000000"},
        {9.999999999999999e-5, "0.0001"},
        {9.99999999999999e-5, "9.99999999999999E-05"},
        {999999999999999.4, "999999999999999"},
        // The extremes: the smallest subnormal is 4.9406564584124654e-324, the largest
        // double 1.7976931348623157e308.
        {std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
        {std::numeric_limits<double>::max(), "1.79769313486232E+308"},
        {-1.5e-7, "-1.5E-07"},
        {1e100, "1E+100"},
        {1e14, "100000000000000"},
        {-0.00012345, "-0.00012345"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatGeneral(c.value, plain), c.expected) << c.value;
}

struct FixedCase {
    double value;
    int decimals;
    const char* expected;
};

// Fixed output rounds twice, first to 15 significant digits and then to the decimals asked for.
// The double for 2.675 lies slightly below it, but its 15-digit form is 2.67500000000000, so two
// decimals give 2.68. For 12345678901.234568 the first step leaves 12345678901.2346, and the fifth
// decimal is filled with a zero.
TEST(FixedFormat, ReproducesTheDocumentedExamples)
{
    const FixedCase cases[] = {
        {0.5, 5, "0.50000"},
        {0.4567, 5, "0.45670"},
        {4567.0 / 10000.0, 5, "0.45670"},
        {-1.23456789, 5, "-1.23457"},
        {0.000005, 5, "0.00001"},
        {-0.000001, 5, "0.00000"},
        {0.123455, 5, "0.12346"},
        {12345678901.234568, 5, "12345678901.23460"},
        {2.675, 2, "2.68"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatFixed(c.value, c.decimals, plain), c.expected)
            << c.value << " F" << c.decimals;
}

// The minus sign depends on the rounded result: -0.000005 becomes -0.00001 and keeps it, while
// -0.0000049 rounds to zero and is written as 0.00000.
TEST(FixedFormat, RoundsTheFifteenDigitDecimalHalvesAwayFromZero)
{
    const FixedCase cases[] = {
        // Binary fractions that are exact halves.
        {0.125, 2, "0.13"},
        {-0.125, 2, "-0.13"},
        // Doubles just below a decimal half whose 15-digit form is the half.
        {1.005, 2, "1.01"},
        {0.045, 2, "0.05"},
        {0.0005, 3, "0.001"},
        {1.0005, 3, "1.001"},
        {2.4445, 3, "2.445"},
        {81536214903.32605, 5, "81536214903.32600"},
        {123456789012344.5, 2, "123456789012345.00"},
        // Carries into a new integer digit.
        {9.999995, 5, "10.00000"},
        {-99.9995, 3, "-100.000"},
        {0.0000049, 5, "0.00000"},
        {-0.000005, 5, "-0.00001"},
        {-0.0000049, 5, "0.00000"},
        {0.0, 3, "0.000"},
        {-0.0, 2, "0.00"},
        {1e20, 2, "100000000000000000000.00"},
        {1.5, 3, "1.500"},
        {-2.0, 5, "-2.00000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatFixed(c.value, c.decimals, plain), c.expected)
            << c.value << " F" << c.decimals;
}

TEST(FixedFormat, WritesZerosBeyondTheFifteenDigitsOfHugeValues)
{
    // The 15 significant digits are followed by zeros up to the decimal point, not by the digits
    // of the exact binary value. The largest double has 309 integer digits, hence 15 digits and
    // 294 zeros below.
    const std::string text = formatFixed(1e300, 2, plain);
    EXPECT_EQ(text, "1" + std::string(300, '0') + ".00");
    EXPECT_EQ(formatFixed(-std::numeric_limits<double>::max(), 5, plain),
              "-179769313486232" + std::string(294, '0') + ".00000");
}

TEST(NumberFormats, UseTheGivenRegionalSymbols)
{
    // Braces rather than assignments: GCC 12 warns falsely (-Wrestrict) on the latter.
    const RegionalSymbols comma{",", ".", "n/a", "+∞", "-∞"};
    EXPECT_EQ(formatGeneral(2.5, comma), "2,5");
    EXPECT_EQ(formatGeneral(1.5e-20, comma), "1,5E-20");
    // The group separator is never inserted into output, even for six integer digits.
    EXPECT_EQ(formatGeneral(123456.0, comma), "123456");
    EXPECT_EQ(formatFixed(-1.23456789, 5, comma), "-1,23457");
    EXPECT_EQ(formatFixed(0.0, 2, comma), "0,00");
    EXPECT_EQ(formatGeneral(std::nan(""), comma), "n/a");
    EXPECT_EQ(formatFixed(std::numeric_limits<double>::infinity(), 5, comma), "+∞");
    EXPECT_EQ(formatGeneral(-std::numeric_limits<double>::infinity(), comma), "-∞");

    // The separator may be longer than one byte; U+066B takes two in UTF-8. The escape reads
    // exactly four hex digits, so the 50 after it in the expected text stays plain text.
    const RegionalSymbols arabic{"\u066B", ",", "NaN", "Infinity", "-Infinity"};
    EXPECT_EQ(formatFixed(0.5, 2, arabic), "0\u066B50");
    EXPECT_EQ(formatGeneral(-0.001, arabic), "-0\u066B001");
}

TEST(NumberFormats, WriteNotANumberAndInfinitiesWithTheDefaultSymbols)
{
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(formatGeneral(std::nan(""), plain), "NaN");
    // The sign bit of a NaN does not show in the text.
    EXPECT_EQ(formatGeneral(-std::nan(""), plain), "NaN");
    EXPECT_EQ(formatGeneral(inf, plain), "Infinity");
    EXPECT_EQ(formatFixed(-inf, 5, plain), "-Infinity");
}

TEST(IntFormat, WritesDigitsAndAMinusOnly)
{
    EXPECT_EQ(formatInt(0), "0");
    EXPECT_EQ(formatInt(4567), "4567");
    EXPECT_EQ(formatInt(1234567), "1234567");
    EXPECT_EQ(formatInt(-12), "-12");
    // The magnitude of this value is one more than the largest int64_t, so a plain negation before
    // writing the digits would overflow.
    EXPECT_EQ(formatInt(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
}

TEST(AlignRight, PadsWithBlanksOnTheLeftAndNeverCuts)
{
    struct Case {
        const char* text;
        std::size_t width;
        const char* expected;
    };
    const Case cases[] = {
        {"1.5", 10, "       1.5"},
        {"12345678901", 10, "12345678901"},
        {"1234567890", 10, "1234567890"},
        {"", 10, "          "},
        {"ab", 4, "  ab"},
        // Width counts characters: U+066B takes two bytes.
        {"1\u066B5", 10, "       1\u066B5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(alignRight(c.text, c.width), c.expected) << c.text;
    // Without a width the field is 10 characters wide: three of text after seven blanks.
    EXPECT_EQ(alignRight("1.5"), "       1.5");
}

// The padding applies to the number alone, not to the index before it. An 11-character number
// outgrows the field and follows the colon and blank directly.
TEST(AlignRight, GivesTheDataLinesOfTheReport)
{
    EXPECT_EQ("1: " + alignRight(formatGeneral(1.5, plain)), "1:        1.5");
    EXPECT_EQ("10: " + alignRight(formatGeneral(12345678901.0, plain)), "10: 12345678901");
}

} // namespace
} // namespace Korvane

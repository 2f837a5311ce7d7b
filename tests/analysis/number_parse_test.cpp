/*
 * Runs parseNumber over tables of texts, each with the status and value it must give, under the
 * invariant symbols and several regional sets. The syntax, range and symbol tables go through
 * expectParses, which prints the offending text on a mismatch. Odd grouping has a test of its own,
 * because it is a flag beside a successful result and not a status. The last test pins the
 * invariant symbols that the other tables take for granted.
 */
#include "analysis/number_parse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

// GCC 12 warns falsely about overlapping copies when short strings are concatenated in the
// case tables below (its bug 105329); the code is fine.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

namespace Korvane {
namespace {

const double inf = std::numeric_limits<double>::infinity();

struct Case {
    std::string text;
    ParseStatus status;
    double value; // when status is ok
};

// A failed ASSERT returns from this helper only, so the calling loop still goes on to the next
// case.
void expectParses(const Case& c, const RegionalSymbols& symbols)
{
    const ParsedNumber result = parseNumber(c.text, symbols);
    ASSERT_EQ(result.status, c.status) << '"' << c.text << '"';
    // The value of a failed parse is not looked at, so the 0 in the failing rows is a mere filler.
    if (c.status != ParseStatus::ok)
        return;
    // NaN is unequal even to itself, so EXPECT_EQ could not confirm it.
    if (std::isnan(c.value)) {
        EXPECT_TRUE(std::isnan(result.value)) << '"' << c.text << '"';
    } else {
        // Exact equality without a tolerance: the parser must give the same double as the compiler
        // makes of the literal.
        EXPECT_EQ(result.value, c.value) << '"' << c.text << '"';
        // -0.0 == 0.0 is true, so the sign bit alone tells "-0" from "0".
        EXPECT_EQ(std::signbit(result.value), std::signbit(c.value)) << '"' << c.text << '"';
    }
}

constexpr ParseStatus ok = ParseStatus::ok;
constexpr ParseStatus malformed = ParseStatus::malformed;
constexpr ParseStatus outOfRange = ParseStatus::outOfRange;

TEST(ParseNumber, AcceptsExactlyTheNumberForm)
{
    // Group separators are skipped once a digit has come and until the decimal separator: "1,5" is
    // 15 and "1,,2" is 12, while ",5" and "1.5,0" fail. Spaces, tabs, vertical tabs and form feeds
    // are trimmed at both ends, a carriage return is not. The long rows show that length alone is
    // no error: "1" with 100 times ",000" is a 1 with 300 zeros, 1e300.
    const Case cases[] = {
        {" 12.5 ", ok, 12.5},
        {"+3", ok, 3.0},
        {"-3", ok, -3.0},
        {"-0", ok, -0.0},
        {"1e3", ok, 1000.0},
        {"1E+3", ok, 1000.0},
        {"25e-1", ok, 2.5},
        {"1,234.5", ok, 1234.5},
        {"1,2,34", ok, 1234.0},
        {"1,5", ok, 15.0},
        {"1,,2", ok, 12.0},
        {"1,", ok, 1.0},
        {"1,.5", ok, 1.5},
        {".5", ok, 0.5},
        {"5.", ok, 5.0},
        {"5", ok, 5.0},
        {"5.e3", ok, 5000.0},
        {"-.5e-1", ok, -0.05},
        {"\t\v\f 7 \t\v\f", ok, 7.0},
        {"0.1", ok, 0.1},
        {"1.50", ok, 1.5},
        // The nearest double: 2^53 + 1 is a tie that goes to the even neighbour 2^53.
        {"9007199254740993", ok, 9007199254740992.0},
        {"1" + std::string(100, ',') + "0", ok, 10.0},
        {"1" + std::string(300, '0'), ok, 1e300},
        {"1" + [] { std::string s; for (int i = 0; i < 100; ++i) s += ",000"; return s; }(), ok, 1e300},
        {"0." + std::string(300, '0') + "1", ok, 1e-301},
        {"NaN", ok, std::nan("")},
        {" NaN\t", ok, std::nan("")},
        {"Infinity", ok, inf},
        {"  -Infinity ", ok, -inf},

        {"", malformed, 0},
        {"   ", malformed, 0},
        {".", malformed, 0},
        {"-", malformed, 0},
        {"+", malformed, 0},
        {"1e", malformed, 0},
        {"1e+", malformed, 0},
        {"e3", malformed, 0},
        {".e3", malformed, 0},
        {"12abc", malformed, 0},
        {"1 2", malformed, 0},
        {"1.2.3", malformed, 0},
        {"1e3.5", malformed, 0},
        {"+-1", malformed, 0},
        {",5", malformed, 0},
        {"-,5", malformed, 0},
        {"1.5,0", malformed, 0},
        {"0x10", malformed, 0},
        {"\xEF\xBC\x91\xEF\xBC\x92", malformed, 0}, // full-width "１２"
        {"\xC2\xA0" "7", malformed, 0},             // no-break space is no white space
        {"7\r", malformed, 0},
        {"  /", malformed, 0},
        {"nan", malformed, 0},
        {"inf", malformed, 0},
        {"+Infinity", malformed, 0},
        {"Infinity5", malformed, 0},
        {std::string("1\0" "2", 3), malformed, 0},
    };
    for (const auto& c : cases)
        expectParses(c, RegionalSymbols::invariant());
}

TEST(ParseNumber, FailsBeyondTheRangeOfDoublesAndKeepsUnderflows)
{
    // About 1.7976931348623157e308. The row ending in 159 lies more than half a step above it, so
    // it would round to infinity and is out of range.
    const double max = std::numeric_limits<double>::max();
    // About 4.94e-324. 2.5e-324 is just over half of it and rounds up to it; 2e-324 is under half
    // and becomes zero, which still counts as ok.
    const double tiny = std::numeric_limits<double>::denorm_min();
    // The whole value decides, not the exponent alone: "0.0001e310" is 1e306 and passes,
    // "1000000e303" is 1e309 and fails, and a zero stays zero under any exponent here. The
    // exponents of twenty digits do not fit in 64 bits, yet they must end as outOfRange or zero
    // and not wrap round.
    const Case cases[] = {
        {"1e309", outOfRange, 0},
        {"-2e308", outOfRange, 0},
        {"1.7976931348623159e308", outOfRange, 0},
        {"1000000e303", outOfRange, 0},
        {"1e99999999999999999999", outOfRange, 0},
        {"1.7976931348623157e308", ok, max},
        {"-1.7976931348623157e308", ok, -max},
        {"100000e303", ok, 1e308},
        {"0.0001e310", ok, 1e306},
        {"0e999999", ok, 0.0},
        {"1e-400", ok, 0.0},
        {"-1e-400", ok, -0.0},
        {"1e-99999999999999999999", ok, 0.0},
        {"0.00001e-315", ok, 1e-320},
        {"2.5e-324", ok, tiny},
        {"-4e-324", ok, -tiny},
        {"2e-324", ok, 0.0},
    };
    for (const auto& c : cases)
        expectParses(c, RegionalSymbols::invariant());
}

TEST(ParseNumber, UsesTheGivenRegionalSymbols)
{
    // Braces rather than assignments: GCC 12 warns falsely (-Wrestrict) on the latter.
    const RegionalSymbols european{",", ".", "NaN", "Infinity", "-Infinity"};
    // Narrow no-break space as the group separator: three bytes.
    const RegionalSymbols french{",", "\u202F", "non-nombre", "\u221E", "-\u221E"};

    // The two separators swap roles: "1.5" is 15 here and "1,5" is 1.5. ".5" fails because it
    // starts with a group separator.
    const Case europeanCases[] = {
        {"1.234,5", ok, 1234.5},
        {"1,5", ok, 1.5},
        {"1.5", ok, 15.0},
        {",5", ok, 0.5},
        {"-5,e1", ok, -50.0},
        {"1,2.3", malformed, 0},
        {".5", malformed, 0},
        {"1,2,3", malformed, 0},
    };
    for (const auto& c : europeanCases)
        expectParses(c, european);

    // A multi-byte separator has to match as a whole, so its first two bytes alone are malformed.
    // The symbols replace the invariant ones and do not add to them: "NaN" fails here because this
    // set spells it "non-nombre".
    const Case frenchCases[] = {
        {"1\u202F234,5", ok, 1234.5},
        {" -12\u202F345\u202F678 ", ok, -12345678.0},
        {"1\xE2\x80", malformed, 0}, // a separator cut short
        {"\u202F1", malformed, 0},
        {"1.5", malformed, 0},
        {"non-nombre", ok, std::nan("")},
        {"\u221E", ok, inf},
        {"-\u221E", ok, -inf},
        {"NaN", malformed, 0},
        {"1\u00A0234,5", ok, 1234.5}, // the no-break space people type for it
        {"1 234,5", malformed, 0},     // but not a plain space
    };
    for (const auto& c : frenchCases)
        expectParses(c, french);

    const RegionalSymbols swiss{".", "\u2019", "NaN", "Infinity", "-Infinity"};
    const Case swissCases[] = {
        {"5\u2019126", ok, 5126.0},
        {"5'126.5", ok, 5126.5}, // the apostrophe typed for U+2019
        {"-1'234'567", ok, -1234567.0},
        {"5\u2018126", malformed, 0},
    };
    for (const auto& c : swissCases)
        expectParses(c, swiss);
    // Elsewhere an apostrophe is no separator.
    expectParses({"1'234", malformed, 0}, european);
    expectParses({"1'234", malformed, 0}, RegionalSymbols::invariant());
}

// Group separators that do not part groups of three are most likely decimal separators of
// other settings; the number is read all the same.
TEST(ParseNumber, TellsGroupsOfThreeFromOddGrouping)
{
    struct GroupingCase {
        std::string text;
        bool odd;
    };
    const RegionalSymbols european{",", ".", "NaN", "Infinity", "-Infinity"};
    const RegionalSymbols french{",", "\u202F", "NaN", "Infinity", "-Infinity"};
    const RegionalSymbols swiss{".", "\u2019", "NaN", "Infinity", "-Infinity"};
    // The last two strings hold group sizes as byte values, counted from the right, first for
    // numbers and then for money. "\3\2" means a group of three and then groups of two, as in
    // 12,34,56,789. Sets that leave them out are held to groups of three.
    const RegionalSymbols indian{".", ",", "NaN", "Infinity", "-Infinity", "\3\2", "\3\2"};
    const RegionalSymbols hindi{".", ",", "NaN", "Infinity", "-Infinity", "\3", "\3\2"};
    // Each table refers to its symbols without copying them, so the sets above must outlive it. A
    // regular text has a first group of one to three digits that does not start with a zero before
    // a separator: "1234,567" and "0,500" are odd. Under hindi either of the two groupings will
    // do, so "1,00,000" and "1,000,000" both pass, but "1,0,000" fits neither.
    const struct {
        const RegionalSymbols& symbols;
        std::vector<GroupingCase> cases;
    } tables[] = {
        {RegionalSymbols::invariant(),
         {{"1,234", false}, {" -12,345,678.25 ", false}, {"+999,000e-3", false},
          {"1234", false}, {"51.26", false}, {"0.5", false}, {"NaN", false},
          {"51,26", true}, {"1,5", true}, {"-1,5", true}, {" 1,5e3 ", true},
          {"1,2,34", true}, {"1,23,456", true}, {"1234,567", true}, {"1,2345", true},
          {"0,500", true}, {"00,123", true}, {"1,,234", true}, {"1,", true}, {"1,.5", true},
          {"12,345,67", true}}},
        {european,
         {{"1.234,5", false}, {"51,26", false}, {"-1.234.567", false},
          {"51.26", true}, {"1.5,0", true}, {"0.123", true}}},
        {french, {{"1\u202F234,5", false}, {"12\u202F34", true}, {"1\u00A0234\u202F567", false}}},
        {swiss, {{"5'126", false}, {"5\u2019126", false}, {"51'26", true}}},
        // en_IN groups its numbers in lakhs and crores, hi_IN only its money.
        {indian,
         {{"1,00,000", false}, {"12,34,56,789", false}, {"99,999", false}, {"1,000", false},
          {"1,000,000", true}, {"100,000", true}, {"1,00,00", true}, {"0,00,000", true}}},
        {hindi, {{"1,00,000", false}, {"1,000,000", false}, {"1,0,000", true}}},
    };
    for (const auto& table : tables) {
        for (const GroupingCase& c : table.cases) {
            const ParsedNumber result = parseNumber(c.text, table.symbols);
            // Odd grouping must not turn a readable number into a failure. The flag is compared
            // only after the parse has succeeded.
            ASSERT_TRUE(result) << '"' << c.text << '"';
            EXPECT_EQ(result.oddlyGrouped, c.odd) << '"' << c.text << '"';
        }
    }
    // "1,5" alone would be flagged, but the "x" makes the text malformed, and a failed parse must
    // leave the flag false.
    EXPECT_FALSE(parseNumber("1,5x", RegionalSymbols::invariant()).oddlyGrouped);
}

TEST(RegionalSymbols, InvariantAndUserSymbolsAreComplete)
{
    const RegionalSymbols& invariant = RegionalSymbols::invariant();
    EXPECT_EQ(invariant.decimalSeparator, ".");
    EXPECT_EQ(invariant.groupSeparator, ",");
    EXPECT_EQ(invariant.nanSymbol, "NaN");
    EXPECT_EQ(invariant.positiveInfinitySymbol, "Infinity");
    EXPECT_EQ(invariant.negativeInfinitySymbol, "-Infinity");

    const RegionalSymbols& user = RegionalSymbols::user();
    // Both calls must return the same object, not an equal copy.
    EXPECT_EQ(&user, &RegionalSymbols::user());
    // The user's separators depend on the settings of the machine, so no more than their presence
    // can be checked.
    EXPECT_FALSE(user.decimalSeparator.empty());
    EXPECT_FALSE(user.groupSeparator.empty());
    EXPECT_EQ(user.nanSymbol, "NaN");
}

} // namespace
} // namespace Korvane

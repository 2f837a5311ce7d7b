#pragma once

#include <string>

namespace Korvane {

// The number symbols of the user's regional settings. Observations are read and the
// report is written with the same symbols; all texts are UTF-8.
struct RegionalSymbols {
    std::string decimalSeparator = ".";
    std::string groupSeparator = ",";
    std::string nanSymbol = "NaN";
    std::string positiveInfinitySymbol = "Infinity";
    std::string negativeInfinitySymbol = "-Infinity";
    // The sizes of the groups of digits from the right, as the C library gives them: "\3"
    // for groups of three, "\3\2" for the Indian lakh and crore. A number grouped as its
    // numbers or as its money (hi_IN groups only money in lakhs) is the locale's own.
    std::string grouping = "\3";
    std::string moneyGrouping = "\3";

    // "." and "," as with Japanese or English settings; the fixed choice of tests.
    static const RegionalSymbols& invariant();
    // Read once from the user's LC_NUMERIC locale; "." and "," where the locale gives none.
    static const RegionalSymbols& user();
};

} // namespace Korvane

#pragma once

#include "analysis/regional_symbols.h"

#include <string_view>

namespace Korvane {

enum class ParseStatus {
    ok,
    malformed,  // not of the accepted form
    outOfRange, // a number whose magnitude lies beyond the range of doubles
};

struct ParsedNumber {
    ParseStatus status = ParseStatus::malformed;
    double value = 0.0;

    explicit operator bool() const noexcept { return status == ParseStatus::ok; }
};

// Reads one number in the user's regional format: optional white space, optional sign,
// digits with group separators after the first digit, optional decimal separator and
// fraction, optional exponent, optional white space; or exactly one of the symbols for
// NaN and the infinities. Gives the double nearest to the number.
ParsedNumber parseNumber(std::string_view text,
                         const RegionalSymbols& symbols = RegionalSymbols::user()) noexcept;

} // namespace Korvane

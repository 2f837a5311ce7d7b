#pragma once

#include "analysis/regional_symbols.h"

#include <string_view>

namespace Korvane {

enum class ParseStatus : unsigned char {
    ok,
    malformed,  // not of the accepted form
    outOfRange, // a number whose magnitude lies beyond the range of doubles
};

// Sixteen bytes, so that it is returned in registers.
struct ParsedNumber {
    ParseStatus status = ParseStatus::malformed;
    // A number read with group separators that do not part groups of three digits ("51,26",
    // "1,5", "0,5", "1,2,34"): most likely a decimal separator of other settings, read as a
    // group separator and so ignored.
    bool oddlyGrouped = false;
    double value = 0.0;

    explicit operator bool() const noexcept { return status == ParseStatus::ok; }
};

// Reads one number in the user's regional format: optional white space, optional sign,
// digits with group separators after the first digit, optional decimal separator and
// fraction, optional exponent, optional white space; or exactly one of the symbols for
// NaN and the infinities. Gives the double nearest to the number. Group separators part
// groups of three digits when the first group has one to three digits, not starting with 0,
// and every later group three.
ParsedNumber parseNumber(std::string_view text,
                         const RegionalSymbols& symbols = RegionalSymbols::user()) noexcept;

} // namespace Korvane

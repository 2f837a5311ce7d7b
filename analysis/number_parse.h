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
    // A number read with group separators that do not part groups as the locale does
    // ("51,26", "1,5", "0,5", "1,2,34" with groups of three): most likely a decimal separator
    // of other settings, read as a group separator and so ignored.
    bool oddlyGrouped = false;
    double value = 0.0;

    explicit operator bool() const noexcept { return status == ParseStatus::ok; }
};

// Reads one number in the user's regional format: optional white space, optional sign,
// digits with group separators after the first digit, optional decimal separator and
// fraction, optional exponent, optional white space; or exactly one of the symbols for
// NaN and the infinities. Gives the double nearest to the number. The group separator
// may also be spelt as people type it (U+00A0 for U+202F and back, ' for U+2019 and back).
// Group separators part groups as the locale groups its numbers or its money (three
// digits each, or three and then two for the Indian lakh), the leftmost group shorter but
// not starting with 0.
ParsedNumber parseNumber(std::string_view text,
                         const RegionalSymbols& symbols = RegionalSymbols::user()) noexcept;

} // namespace Korvane

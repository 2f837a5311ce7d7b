#pragma once

#include "analysis/regional_symbols.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Korvane {

// [int]: decimal digits, "-" when negative, no group separators.
std::string formatInt(std::int64_t value);

// Fixed format "F<decimals>" ("F2", "F3", "F5"): the magnitude is first rounded to
// 15 significant digits, then to the decimals, both times halves away from zero.
std::string formatFixed(double value, int decimals,
                        const RegionalSymbols& symbols = RegionalSymbols::user());

// General format (a number converted without a format code): up to 15 significant
// digits, positional for exponents from -4 to 14, else "1E-05" / "1.5E+20".
std::string formatGeneral(double value, const RegionalSymbols& symbols = RegionalSymbols::user());

// The shortest decimal that reads back as the same double, in "C" notation whatever the
// settings: "0.1", "52", "1e-05", "-2.5e+300"; "nan" and "inf" for those values.
std::string formatShortest(double value);
char* formatShortest(char* first, char* last, double value) noexcept;

// Blanks on the left up to `width` characters; a longer text is returned whole.
std::string alignRight(std::string_view text, std::size_t width = 10);

} // namespace Korvane

#pragma once

#include <string>

namespace Korvane {

// How the summary's table writes its numbers: no digit that the Monte Carlo error or the
// double itself does not support, exponent form below 1e-4 (and from 1e16 up, where fixed
// digits would run on), "—" for a number that does not exist or is not finite.

// The decimal place of an error's second significant digit once rounded to two, as a
// power of 10 (-4 for 0.0013); 0 where the error is not a positive finite number.
int placeOfError(double error);

// A Monte Carlo standard error to two significant digits: "0.0013", "6.4e-05", "35".
std::string errorText(double error);

// A value to the decimal place `place` (a power of 10), never with more significant
// digits than its shortest exact form holds.
std::string valueAtPlace(double v, int place);

// A Monte Carlo value to the place its error supports; with no error, `fallbackPlace`.
std::string monteCarloText(double v, double error, int fallbackPlace);

// An exact value to six significant digits, or to `place` where that is finer (the exact
// interval beside draws far from 0 needs the decimals the draws show).
std::string exactText(double v, int place);

// A share of N draws: "< 1e-05" for 0 and "> 0.99999" for 1, whose error is unknown, else
// to the place its error supports.
std::string shareText(double share, double error, int draws);

} // namespace Korvane

#include "summary/table_numbers.h"

#include "analysis/number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace Korvane {

namespace {

constexpr std::string_view missing = "—";

// From 1e16 up fixed digits run on past what a double holds: exponent form there too.
bool inExponentForm(double v)
{
    const double a = std::fabs(v);
    return a != 0.0 && (a < 1e-4 || a >= 1e16);
}

// The decimal exponent of v written with `significant` digits (rounding may carry it up).
int exponentWith(double v, int significant)
{
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer - 1, v, std::chars_format::scientific,
                                   std::clamp(significant, 1, 17) - 1).ptr;
    *end = '\0';
    const char* e = std::strchr(buffer, 'e');
    return e ? std::atoi(e + 1) : 0;
}

// The finest decimal place that the double v resolves: that of the distance to the next
// double (exact zeros of 1.00000 are digits it holds; a subnormal holds few).
int placeOfUlp(double v)
{
    const double a = std::fabs(v);
    return static_cast<int>(std::floor(std::log10(std::nextafter(a, INFINITY) - a)));
}

std::string chars(double v, std::chars_format format, int precision)
{
    char buffer[512];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, v, format, precision).ptr;
    return std::string(buffer, end);
}

} // namespace

int placeOfError(double error)
{
    if (!(error > 0.0) || !std::isfinite(error))
        return 0;
    return exponentWith(error, 2) - 1;
}

std::string errorText(double error)
{
    if (!std::isfinite(error))
        return std::string(missing);
    if (error == 0.0)
        return "0";
    return valueAtPlace(error, placeOfError(error));
}

std::string valueAtPlace(double v, int place)
{
    if (!std::isfinite(v))
        return std::string(missing);
    // A zero at a place that a nonzero value would show in exponent form: its decimals would
    // run on.
    if (v == 0.0)
        return place < -4 ? "0" : chars(0.0, std::chars_format::fixed, std::max(0, -place));
    // No digit finer than the double holds.
    place = std::max(place, placeOfUlp(v));
    // Significant digits down to `place`, at least one; where rounding carries into the next
    // power of 10, the formatting carries with it.
    const int exponent = exponentWith(v, 17);
    if (inExponentForm(v))
        return chars(v, std::chars_format::scientific, std::max(exponent - place, 0));
    if (place <= 0)
        return chars(v, std::chars_format::fixed, -place);
    // Whole tens, hundreds, …: rounded there, the integer written out.
    const double unit = std::pow(10.0, place);
    return chars(std::round(v / unit) * unit, std::chars_format::fixed, 0);
}

std::string monteCarloText(double v, double error, int fallbackPlace)
{
    const bool known = error > 0.0 && std::isfinite(error);
    return valueAtPlace(v, known ? placeOfError(error) : fallbackPlace);
}

std::string exactText(double v, int place)
{
    if (!std::isfinite(v))
        return std::string(missing);
    const int sixDigits = v == 0.0 ? -5 : exponentWith(v, 6) - 5;
    return valueAtPlace(v, std::min(sixDigits, place));
}

std::string shareText(double share, double error, int draws)
{
    if (!std::isfinite(share))
        return std::string(missing);
    const double resolution = 1.0 / static_cast<double>(draws);
    if (share == 0.0)
        return "< " + formatShortest(resolution);
    if (share == 1.0)
        return "> " + formatShortest(1.0 - resolution);
    // Without an error: four significant digits.
    return monteCarloText(share, error, exponentWith(share, 4) - 3);
}

} // namespace Korvane

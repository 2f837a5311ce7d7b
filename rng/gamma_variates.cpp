#include "rng/rnp2to191.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>

namespace rnp2to191 {

namespace {

// A parameter as the error message shows it: the shortest form that reads back the same,
// free of the locale, as the generator sits below the report's number formatting.
std::string shownValue(double v)
{
    if (std::isnan(v))
        return "NaN";
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, v).ptr;
    return std::string(text, end);
}

// Cheng and Feast's GKM1 ratio-of-uniforms method, for a > 1.
double gammaGKM1(RNP2to191& g, double a, double b) noexcept
{
    const double c = a - 1.0 / (a * 6.0);
    const double d = a - 1.0;
    for (;;) {
        const double u1 = g.uni();
        const double u2 = g.uni();
        const double w = (c * u1) / (d * u2);
        if (((u2 - 1.0) * 2.0) / d + w + 1.0 / w <= 2.0
            || (std::log(u2) * 2.0) / d - std::log(w) + w <= 1.0)
            return (d * b) * w;
    }
}

// Best's rejection method RGS, for 0 < a < 1.
double gammaRGS(RNP2to191& g, double a, double b) noexcept
{
    const double e = 1.0 - a;
    const double t = std::sqrt(e) * 0.75 + 0.07;
    const double gg = (std::exp(-t) * a) / t + 1.0;
    for (;;) {
        const double u = g.uni();
        const double v = g.uni();
        const double p = u * gg;
        if (p <= 1.0) {
            const double x = std::pow(p, 1.0 / a) * t;
            if (v <= (2.0 - x) / (x + 2.0) || v <= std::exp(-x))
                return x * b;
        } else {
            const double x = -std::log(((gg - p) * t) / a);
            const double y = x / t;
            if ((e * y + a) * v <= 1.0 || v <= std::pow(y, a - 1.0))
                return x * b;
        }
    }
}

} // namespace

double RNP2to191::gamma(double a, double b)
{
    // Only these two comparisons: a NaN shape or scale passes them.
    if (a <= 0.0 || b <= 0.0)
        throw std::runtime_error("Invalid parameter value error...a = " + shownValue(a) +
                                 "   b = " + shownValue(b));

    if (a > 1.0) return gammaGKM1(*this, a, b);
    // Tested as "not below 1" so that a NaN shape takes the exponential draw and does
    // not loop for ever in RGS.
    if (!(a < 1.0)) return -(std::log(uni()) * b);
    return gammaRGS(*this, a, b);
}

double RNP2to191::beta(double a, double b)
{
    const double x = gamma(a, 1.0);
    const double y = gamma(b, 1.0);
    return x / (y + x);
}

} // namespace rnp2to191

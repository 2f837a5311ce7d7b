#pragma once

// Exact sums of doubles for the tests: every double an integer multiple of the smallest
// power of 2 among their last bits, in big integers.
#include <boost/multiprecision/cpp_bin_float.hpp>
#include <boost/multiprecision/cpp_int.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <span>
#include <vector>

namespace Korvane::testing {

using boost::multiprecision::cpp_int;
using Float = boost::multiprecision::cpp_bin_float_50;

struct ExactValues {
    std::vector<cpp_int> units;
    int exponent = INT_MAX; // one unit is 2^exponent
};

inline ExactValues exactly(std::span<const double> x)
{
    ExactValues e;
    for (double v : x) {
        if (v != 0.0) {
            int exp = 0;
            std::frexp(v, &exp);
            e.exponent = std::min(e.exponent, exp - 53);
        }
    }
    for (double v : x) {
        int exp = 0;
        const double fraction = std::frexp(v, &exp);
        e.units.emplace_back(static_cast<long long>(std::ldexp(fraction, 53)));
        e.units.back() <<= exp - 53 - e.exponent;
    }
    return e;
}

// The mean and the sum of squared deviations of the values, to 50 digits.
struct ExactMeanAndSquares {
    Float mean;
    Float squares;
};

inline ExactMeanAndSquares exactMeanAndSquares(const ExactValues& e)
{
    cpp_int sum = 0, squares = 0;
    for (const cpp_int& u : e.units) {
        sum += u;
        squares += u * u;
    }
    const cpp_int n = e.units.size();
    return {ldexp(Float(sum) / Float(n), e.exponent),
            ldexp(Float(n * squares - sum * sum) / Float(n), 2 * e.exponent)};
}

} // namespace Korvane::testing
